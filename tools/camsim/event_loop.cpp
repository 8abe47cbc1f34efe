// Single-threaded poll() loop.
#include "event_loop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace camsim {

void EventLoop::watch(int fd, short events, FdHandler handler)
{
    watchers_[fd] = Watcher{events, std::move(handler)};
}

void EventLoop::unwatch(int fd) { watchers_.erase(fd); }

void EventLoop::set_events(int fd, short events)
{
    const auto it = watchers_.find(fd);
    if (it != watchers_.end())
        it->second.events = events;
}

bool EventLoop::run()
{
    running_ = true;
    std::vector<struct pollfd> fds;
    while (running_) {
        fds.clear();
        for (const auto& [fd, w] : watchers_)
            fds.push_back(pollfd{fd, w.events, 0});

        const int timeout = timers_.poll_timeout_ms(Clock::now());
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR) {
            std::fprintf(stderr, "camsim: poll failed: %s\n", std::strerror(errno));
            return false;
        }
        if (n > 0)
            dispatch_ready(fds.data(), fds.size());
        timers_.run_due(Clock::now());
    }
    return true;
}

void EventLoop::dispatch_ready(const struct pollfd* fds, size_t count)
{
    for (size_t i = 0; i < count && running_; ++i) {
        if (fds[i].revents == 0)
            continue;
        // Look the watcher up again: an earlier handler of this pass may have
        // removed or replaced it.
        const auto it = watchers_.find(fds[i].fd);
        if (it == watchers_.end())
            continue;
        // Copy so the handler can unwatch itself without destroying the
        // function object that is running.
        FdHandler handler = it->second.handler;
        handler(fds[i].revents);
    }
}

} // namespace camsim
