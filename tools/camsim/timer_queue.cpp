// One-shot timer queue ordered by deadline.
#include "timer_queue.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace camsim {

// Ids increase from 1; the second map lets cancel() rebuild the ordered key from the id alone.
TimerQueue::TimerId TimerQueue::schedule_at(Clock::time_point when, Callback callback)
{
    const TimerId id = next_id_++;
    timers_.emplace(Key{when, id}, std::move(callback));
    deadlines_.emplace(id, when);
    return id;
}

TimerQueue::TimerId TimerQueue::schedule_after_ms(int64_t delay_ms, Callback callback)
{
    // Negative delays are clamped to 0, which makes the timer due on the next run_due().
    const int64_t delay = std::max<int64_t>(delay_ms, 0);
    return schedule_at(Clock::now() + std::chrono::milliseconds(delay), std::move(callback));
}

bool TimerQueue::cancel(TimerId id)
{
    const auto it = deadlines_.find(id);
    if (it == deadlines_.end())
        return false;
    timers_.erase(Key{it->second, id});
    deadlines_.erase(it);
    return true;
}

int TimerQueue::poll_timeout_ms(Clock::time_point now) const
{
    if (timers_.empty())
        return -1;
    // The first map entry has the earliest deadline, because keys sort by time first.
    const Clock::time_point first = timers_.begin()->first.first;
    if (first <= now)
        return 0;
    // Round up so poll() never wakes just before the deadline and spins.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - now).count();
    // Rounding up means 1.2 ms left becomes 2; very long waits are clamped to INT_MAX.
    return static_cast<int>(std::min<int64_t>(wait, INT_MAX));
}

void TimerQueue::run_due(Clock::time_point now)
{
    // Every id up to this one existed before the batch started; any larger id was scheduled by a
    // callback in this batch.
    const TimerId last_existing = next_id_ - 1;
    while (!timers_.empty()) {
        auto it = timers_.begin();
        if (it->first.first > now)
            break;
        // A timer created during this batch waits for the next pass.
        if (it->first.second > last_existing)
            break;
        // The callback is moved out and both entries are erased before it runs, so it can schedule
        // or cancel timers without invalidating the iterator; cancelling itself returns false.
        Callback callback = std::move(it->second);
        deadlines_.erase(it->first.second);
        timers_.erase(it);
        callback();
    }
}

} // namespace camsim
