// mp4_sample_table.cpp: stts, chunk, stsc and duration derivation from the sample list.
#include "mp4_sample_table.h"

#include <limits>

namespace skorel::mp4 {

std::vector<SttsEntry> build_stts(const std::vector<Sample> &samples)
{
    std::vector<SttsEntry> runs;
    for (size_t i = 0; i < samples.size(); ++i) {
        uint32_t delta = 1;
        if (i + 1 < samples.size()) {
            int64_t d = samples[i + 1].time - samples[i].time;
            // A stamp going backwards must not make a sample end before it starts.
            if (d > 0)
                delta = d > std::numeric_limits<uint32_t>::max()
                            ? std::numeric_limits<uint32_t>::max()
                            : static_cast<uint32_t>(d);
        }
        if (!runs.empty() && runs.back().delta == delta)
            ++runs.back().count;
        else
            runs.push_back(SttsEntry{1, delta});
    }
    return runs;
}

std::vector<Chunk> build_chunks(const std::vector<Sample> &samples)
{
    std::vector<Chunk> chunks;
    uint64_t next = 0;
    for (const Sample &s : samples) {
        if (!chunks.empty() && s.offset == next)
            ++chunks.back().samples;
        else
            chunks.push_back(Chunk{s.offset, 1});
        next = s.offset + s.size;
    }
    return chunks;
}

std::vector<StscEntry> build_stsc(const std::vector<Chunk> &chunks)
{
    std::vector<StscEntry> runs;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (runs.empty() || runs.back().samples_per_chunk != chunks[i].samples)
            runs.push_back(StscEntry{static_cast<uint32_t>(i + 1), chunks[i].samples});
    }
    return runs;
}

uint64_t track_duration(const std::vector<Sample> &samples)
{
    if (samples.empty())
        return 0;
    int64_t span = samples.back().time - samples.front().time;
    if (span < 0)
        span = 0;
    uint64_t duration = static_cast<uint64_t>(span);
    size_t n = samples.size();
    if (n >= 2) {
        int64_t last_delta = samples[n - 1].time - samples[n - 2].time;
        if (last_delta < 0)
            last_delta = 0;
        // Nothing tells how long the last sample lasts: weigh the last delta 1/4 and the
        // mean delta 3/4.
        duration += static_cast<uint64_t>(last_delta) / 4 +
                    (3 * static_cast<uint64_t>(span) / (n - 1)) / 4;
    }
    return duration;
}

bool uniform_sample_size(const std::vector<Sample> &samples, uint32_t *size)
{
    if (samples.empty())
        return false;
    for (const Sample &s : samples) {
        if (s.size != samples.front().size)
            return false;
    }
    *size = samples.front().size;
    return true;
}

} // namespace skorel::mp4
