// One-shot timers run by the event loop (answer delays, the run-time bound).
#pragma once

#include "mono_clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace camsim {

class TimerQueue {
public:
    using TimerId = uint64_t;
    using Callback = std::function<void()>;

    TimerId schedule_at(Clock::time_point when, Callback callback);
    TimerId schedule_after_ms(int64_t delay_ms, Callback callback);
    // Returns false when the timer already ran or was cancelled.
    bool cancel(TimerId id);

    // Milliseconds until the earliest timer (0 if overdue), or -1 when the
    // queue is empty: exactly what poll() wants as its timeout.
    int poll_timeout_ms(Clock::time_point now) const;

    // Runs every timer due at `now`. Timers scheduled by these callbacks wait
    // for the next call, so a callback that re-arms itself with no delay
    // cannot starve the sockets.
    void run_due(Clock::time_point now);

    bool empty() const { return timers_.empty(); }
    size_t size() const { return timers_.size(); }

private:
    // Ordered by deadline, then by creation order: timers due at the same
    // instant run in the order they were scheduled.
    using Key = std::pair<Clock::time_point, TimerId>;

    std::map<Key, Callback> timers_;
    std::unordered_map<TimerId, Clock::time_point> deadlines_;
    TimerId next_id_ = 1;
};

} // namespace camsim
