// The JSON-lines event log that tests read to see what reached the cameras.
#pragma once

#include "event_record.h"
#include "mono_clock.h"

#include <cstdio>
#include <string>

namespace camsim {

class EventLog {
public:
    explicit EventLog(Clock::time_point start) : start_(start) {}
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Truncates or creates the file; false with errno set on failure.
    bool open(const std::string& path);

    // A record that already carries "t_ms", "transport" and "event", the
    // fields every line shares whatever the transport.
    EventRecord begin(const char* transport, const char* event) const;

    // Writes one line and flushes it, so a test reading the file while camsim
    // runs never sees half a line. A failed write is reported once on stderr.
    void write(const EventRecord& record);

    bool failed() const { return failed_; }

private:
    Clock::time_point start_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace camsim
