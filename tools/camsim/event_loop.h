// Single-threaded poll() loop: file descriptor watchers plus the timer queue.
#pragma once

#include "timer_queue.h"

#include <functional>
#include <map>
#include <poll.h>

namespace camsim {

// Every simulated camera and every socket lives on this one thread, so no
// camera state needs locking; slow answers are timers, never sleeps.
class EventLoop {
public:
    using FdHandler = std::function<void(short revents)>;

    // Replaces any earlier watcher of the same fd. Handlers may watch and
    // unwatch descriptors (their own included) while they run.
    void watch(int fd, short events, FdHandler handler);
    void unwatch(int fd);
    // Changes what an existing watcher waits for (e.g. adds POLLOUT while
    // output is queued); no-op for an fd nobody watches.
    void set_events(int fd, short events);

    TimerQueue& timers() { return timers_; }

    // Runs until stop() is called. Returns false if poll() failed.
    bool run();
    void stop() { running_ = false; }

private:
    struct Watcher {
        short events;
        FdHandler handler;
    };

    void dispatch_ready(const struct pollfd* fds, size_t count);

    std::map<int, Watcher> watchers_;
    TimerQueue timers_;
    bool running_ = false;
};

} // namespace camsim
