/*
 * framesemaphore.h - counts whole frames in a stream ring (at most 1024 pending releases).
 * Built on std::mutex and std::condition_variable so that thread checkers see every hand-over.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class FrameSemaphore {
public:
    // One more frame; releases beyond the ceiling are dropped.
    void release()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            if (count_ < kMax)
                ++count_;
        }
        changed_.notify_one();
    }
    // Takes one frame, waiting up to timeout_ms: false on time-out.
    bool tryAcquire(int timeout_ms)
    {
        std::unique_lock<std::mutex> g(lock_);
        if (!changed_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return count_ > 0; }))
            return false;
        --count_;
        return true;
    }
    // Forgets every pending frame.
    void drain()
    {
        std::lock_guard<std::mutex> g(lock_);
        count_ = 0;
    }

private:
    static constexpr int kMax = 1024;
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};
