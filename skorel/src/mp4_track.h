// mp4_track.h: one recorded track (video or audio) and its growing sample table.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace skorel::mp4 {

// One stored sample; presentation time equals decoding time, description index is 1.
struct Sample {
    uint64_t offset; // file offset of the first byte (plain files)
    uint32_t size;
    bool sync;
    int64_t time; // track units (ms) from the track's first sample
};

// The sample table: a deque grows in blocks and never copies the samples already stored,
// so a call never pays for the length of the recording.
using SampleList = std::deque<Sample>;

struct Track {
    bool video = false;
    uint32_t track_id = 0;
    uint32_t timescale = 1000;
    uint64_t creation_time = 0;
    uint64_t modification_time = 0;
    int64_t first_ms = 0;  // time stamp of this track's first sample
    int64_t delay_ms = 0;  // where the first sample starts in the file (empty edit)
    int64_t last_time = -1; // time of the last sample (track units), -1 before the first
    bool started = false;   // first_ms and delay_ms are set (by the first sample)

    // Sample description: "avc1"/"hvc1" with its "avcC"/"hvcC" record, or "alaw"/"ulaw".
    char sample_type[5] = {};
    char config_type[5] = {};
    std::vector<uint8_t> config;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t channels = 0;
    uint16_t sample_bits = 0;
    uint32_t sample_rate = 0;

    SampleList samples; // plain files: the whole table

    // Fragmented files: the samples and bytes of the fragment being gathered.
    std::vector<Sample> frag_samples;
    std::vector<uint8_t> frag_data;
    uint64_t sample_count = 0; // samples accepted so far (both modes)

    // Appends one sample to the table. Throws bad_alloc.
    void add_sample(const Sample &s) { samples.push_back(s); }
    // Time of a sample stamped `time_ms`, clamped to at least 1 ms after the previous one.
    int64_t sample_time(int64_t time_ms) const;
    // Length of the last sample when no later one tells it: the previous sample's delta
    // (video), the time its bytes play (G.711 audio: one byte per sample and channel).
    uint32_t last_duration(const Sample &last, int64_t previous_delta) const;
};

} // namespace skorel::mp4
