// mp4_sample_table.h: the derived tables of a track's index (time-to-sample runs, chunks,
// samples-per-chunk runs) and its duration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mp4_track.h"

namespace skorel::mp4 {

struct SttsEntry {
    uint32_t count;
    uint32_t delta;
};

struct Chunk {
    uint64_t offset;
    uint32_t samples;
};

struct StscEntry {
    uint32_t first_chunk; // 1-based
    uint32_t samples_per_chunk;
};

// Length of the track's last sample (see Track::last_duration); 0 without samples.
uint32_t final_delta(const Track &t);
// Deltas to the next sample (at least 1); the last sample lasts final_delta(); equal
// neighbours merged.
std::vector<SttsEntry> build_stts(const Track &t);
// Runs of samples stored back to back in the file.
std::vector<Chunk> build_chunks(const SampleList &samples);
// One entry wherever the samples-per-chunk value changes.
std::vector<StscEntry> build_stsc(const std::vector<Chunk> &chunks);
// Sum of the sample deltas (track units): span of the decoding times plus the last
// sample's length.
uint64_t track_duration(const Track &t);
// True with *size set when every sample has the same size.
bool uniform_sample_size(const SampleList &samples, uint32_t *size);

} // namespace skorel::mp4
