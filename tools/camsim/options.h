// camsim's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace camsim {

struct Options {
    std::string scenario_path;
    std::string events_path;
    std::string ready_path;          // empty: no ready file
    int64_t max_seconds = 900;       // safety bound if the test never stops us
    std::optional<uint64_t> seed;    // default: taken from the clock
};

enum class ParseOutcome { Run, Help, Error };

// Accepts "--name value" and "--name=value". On Error, `error` says why.
ParseOutcome parse_options(int argc, char** argv, Options& out, std::string& error);

const char* usage_text();

} // namespace camsim
