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

// Deltas to the next sample (1 when not positive; 1 for the last), equal ones merged.
std::vector<SttsEntry> build_stts(const std::vector<Sample> &samples);
// Runs of samples stored back to back in the file.
std::vector<Chunk> build_chunks(const std::vector<Sample> &samples);
// One entry wherever the samples-per-chunk value changes.
std::vector<StscEntry> build_stsc(const std::vector<Chunk> &chunks);
// Span of decoding times plus an estimate of the last sample's length (track units).
uint64_t track_duration(const std::vector<Sample> &samples);
// True with *size set when every sample has the same size.
bool uniform_sample_size(const std::vector<Sample> &samples, uint32_t *size);

} // namespace skorel::mp4
