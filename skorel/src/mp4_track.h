// mp4_track.h: one recorded track (video or audio) and its growing sample table.
#pragma once

#include <cstdint>
#include <vector>

namespace skorel::mp4 {

// One stored sample; presentation time equals decoding time, description index is 1.
struct Sample {
    uint64_t offset; // file offset of the first byte
    uint32_t size;
    bool sync;
    int64_t time; // track units (ms) from the track's origin
};

struct Track {
    bool video = false;
    uint32_t track_id = 0;
    uint32_t timescale = 1000;
    uint64_t creation_time = 0;
    uint64_t modification_time = 0;
    int64_t origin_ms = 0; // first frame's time stamp of this kind

    // Sample description: "avc1"/"hvc1" with its "avcC"/"hvcC" record, or "alaw"/"ulaw".
    char sample_type[5] = {};
    char config_type[5] = {};
    std::vector<uint8_t> config;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t channels = 0;
    uint16_t sample_bits = 0;
    uint32_t sample_rate = 0;

    std::vector<Sample> samples;

    // Appends one sample, growing the table 1024 entries at a time. Throws bad_alloc.
    void add_sample(const Sample &s);
};

} // namespace skorel::mp4
