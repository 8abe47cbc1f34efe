// Scenario value shapes shared by the LAN and TCP keys: delays and tables
// keyed by message code.
#pragma once

#include <cJSON.h>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace camsim {

struct DelayRange {
    int64_t min_ms = 0;
    int64_t max_ms = 0;
};

// [min, max] in milliseconds.
DelayRange parse_delay(const cJSON* item, const std::string& what);
// A plain number of milliseconds or [min, max].
DelayRange parse_delay_or_fixed(const cJSON* item, const std::string& what);

// {"0xCODE": result, ...}
std::map<uint16_t, uint16_t> parse_results(const cJSON* item, const std::string& what);
// ["0xCODE", ...]
std::set<uint16_t> parse_drop(const cJSON* item, const std::string& what);
// {"0xCODE": ms or [min, max], ...}
std::map<uint16_t, DelayRange> parse_code_delays(const cJSON* item, const std::string& what);
// {"0xCODE": "text" or any JSON value, printed compactly, ...}
std::map<uint16_t, std::string> parse_code_texts(const cJSON* item, const std::string& what);

} // namespace camsim
