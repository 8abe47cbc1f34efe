/*
 * upkeepclock.h - the one clock of the search upkeep: milliseconds since system start, the
 * base of the search records' receive time. Tests replace it to step time.
 */
#pragma once

#include <cstdint>
#include <functional>

namespace upkeepclock {
uint64_t nowMs();
// An empty function restores the system clock.
void setSource(std::function<uint64_t()> source);
} // namespace upkeepclock
