/*
 * log_capture.h - collects libzepl's log lines for a test and waits for expected ones.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log.h"

// Collects every line the library logs while the object exists: the constructor registers this
// object's address as the sink's context and the destructor unregisters it with nulls. Copying is
// deleted because a copy would hold lines that the sink never feeds.
class LogCapture {
public:
    LogCapture() { zepl_log_set_sink(&LogCapture::sink, this); }
    ~LogCapture() { zepl_log_set_sink(nullptr, nullptr); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Returns a copy taken under the lock, so a caller can scan it while library threads keep
    // logging.
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> g(lock_);
        return lines_;
    }
    bool contains(const std::string &text)
    {
        std::lock_guard<std::mutex> g(lock_);
        return find_nolock(text) >= 0;
    }
    // Waits until a line contains text; true when it came within timeout_ms.
    bool wait_for(const std::string &text, int timeout_ms)
    {
        std::unique_lock<std::mutex> g(lock_);
        // The predicate form checks the lines before the first wait, so a line already logged
        // returns true at once. Each wake-up rescans every line, and spurious wake-ups are
        // absorbed.
        return changed_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return find_nolock(text) >= 0; });
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock_);
        lines_.clear();
    }

private:
    // May run on any library thread. The line is taken with its explicit length, so it need not
    // end in a zero. The notify comes after the lock is released, so woken waiters do not block
    // straight away on it.
    static void sink(const char *line, size_t length, void *ctx)
    {
        auto *self = static_cast<LogCapture *>(ctx);
        {
            std::lock_guard<std::mutex> g(self->lock_);
            self->lines_.emplace_back(line, length);
        }
        self->changed_.notify_all();
    }
    // Caller must hold lock_. Returns the index of the first line containing text, or -1 when none
    // does; an empty text matches the first line if there is one.
    int find_nolock(const std::string &text)
    {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos)
                return (int)i;
        return -1;
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};
