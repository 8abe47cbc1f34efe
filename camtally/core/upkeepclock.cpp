/*
 * upkeepclock.cpp - the upkeep's clock, replaceable by tests.
 */
#include "upkeepclock.h"

#include <ctime>
#include <mutex>

namespace {
std::mutex sourceMutex;
std::function<uint64_t()> source;

// The same base as lxzepl's receive time of a search record.
uint64_t bootTimeMs()
{
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
} // namespace

namespace upkeepclock {
uint64_t nowMs()
{
    std::function<uint64_t()> current;
    {
        std::lock_guard<std::mutex> locker(sourceMutex);
        current = source;
    }
    return current ? current() : bootTimeMs();
}

void setSource(std::function<uint64_t()> newSource)
{
    std::lock_guard<std::mutex> locker(sourceMutex);
    source = std::move(newSource);
}
} // namespace upkeepclock
