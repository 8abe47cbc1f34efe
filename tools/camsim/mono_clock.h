// Monotonic time shared by the event loop, the timers and the event log.
#pragma once

#include <chrono>
#include <cstdint>

namespace camsim {

using Clock = std::chrono::steady_clock;

inline int64_t ms_between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

} // namespace camsim
