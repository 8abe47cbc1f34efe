// mp4_track.cpp: sample times and the length of a track's last sample.
#include "mp4_track.h"

namespace skorel::mp4 {

namespace {
constexpr uint32_t kDefaultVideoDelta = 40; // 25 frames a second, when nothing tells
}

int64_t Track::sample_time(int64_t time_ms) const
{
    int64_t t = time_ms - first_ms;
    // A stamp that repeats or goes backwards gets a minimal step; later stamps keep their
    // own times, so one bad stamp does not shift the rest of the track.
    if (last_time >= 0 && t <= last_time)
        t = last_time + 1;
    return t < 0 ? 0 : t;
}

uint32_t Track::last_duration(const Sample &last, int64_t previous_delta) const
{
    if (!video && sample_rate > 0 && channels > 0) {
        uint64_t ms = (uint64_t{last.size} * timescale) / (uint64_t{sample_rate} * channels);
        return ms > 0 ? static_cast<uint32_t>(ms > UINT32_MAX ? UINT32_MAX : ms) : 1;
    }
    if (previous_delta > 0)
        return previous_delta > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(previous_delta);
    return kDefaultVideoDelta;
}

} // namespace skorel::mp4
