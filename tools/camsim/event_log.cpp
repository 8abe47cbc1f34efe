// JSON-lines event log writer.
#include "event_log.h"

#include <cerrno>
#include <cstring>

namespace camsim {

// Closes the file only if open() succeeded.
EventLog::~EventLog()
{
    if (file_)
        std::fclose(file_);
}

// Mode "w" truncates an existing file, so each run starts an empty log.
bool EventLog::open(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

EventRecord EventLog::begin(const char* transport, const char* event) const
{
    EventRecord r;
    // Times are milliseconds since the start point given at construction.
    r.add_int("t_ms", ms_between(start_, Clock::now()));
    r.add_text("transport", transport);
    r.add_text("event", event);
    return r;
}

void EventLog::write(const EventRecord& record)
{
    // After the first failure every later write is skipped, which keeps the stderr message to one.
    if (!file_ || failed_)
        return;
    const std::string line = record.text() + "\n";
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                    std::fflush(file_) == 0;
    if (!ok) {
        std::fprintf(stderr, "camsim: writing the event log failed: %s\n", std::strerror(errno));
        failed_ = true;
    }
}

} // namespace camsim
