// mp4_sample_table.cpp: stts, chunk, stsc and duration derivation from the sample list.
#include "mp4_sample_table.h"

#include <limits>

namespace skorel::mp4 {
namespace {

uint32_t clamp_delta(int64_t d)
{
    // Deltas below 1 become 1, and deltas above 32 bits are capped at UINT32_MAX, so each fits an
    // stts delta.
    if (d < 1)
        return 1;
    return d > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                   : static_cast<uint32_t>(d);
}

} // namespace

uint32_t final_delta(const Track &t)
{
    const SampleList &s = t.samples;
    if (s.empty())
        return 0;
    size_t n = s.size();
    // With a single sample there is no previous delta; last_duration gets 0 and uses its own
    // fallback.
    int64_t previous = n >= 2 ? s[n - 1].time - s[n - 2].time : 0;
    return t.last_duration(s.back(), previous);
}

std::vector<SttsEntry> build_stts(const Track &t)
{
    const SampleList &samples = t.samples;
    std::vector<SttsEntry> runs;
    uint32_t last = final_delta(t);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Each sample lasts until the next one's time; e.g. times 0, 40, 80, 120 with a
        // final_delta of 40 merge into one run of count 4 and delta 40.
        uint32_t delta = i + 1 < samples.size() ? clamp_delta(samples[i + 1].time - samples[i].time)
                                                : last;
        if (!runs.empty() && runs.back().delta == delta)
            ++runs.back().count;
        else
            runs.push_back(SttsEntry{1, delta});
    }
    return runs;
}

std::vector<Chunk> build_chunks(const SampleList &samples)
{
    std::vector<Chunk> chunks;
    uint64_t next = 0;
    for (const Sample &s : samples) {
        // A sample that starts exactly where the previous one ended joins its chunk; the first
        // sample always opens a chunk.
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
        // first_chunk is 1-based; e.g. chunks of 3, 3 and 2 samples give the entries (1,3) and
        // (3,2).
        if (runs.empty() || runs.back().samples_per_chunk != chunks[i].samples)
            runs.push_back(StscEntry{static_cast<uint32_t>(i + 1), chunks[i].samples});
    }
    return runs;
}

uint64_t track_duration(const Track &t)
{
    if (t.samples.empty())
        return 0;
    int64_t span = t.samples.back().time - t.samples.front().time;
    // A negative span counts as 0; e.g. times 0 to 120 with a final delta of 40 give 160.
    return static_cast<uint64_t>(span < 0 ? 0 : span) + final_delta(t);
}

bool uniform_sample_size(const SampleList &samples, uint32_t *size)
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
