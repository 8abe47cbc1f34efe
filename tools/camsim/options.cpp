// camsim's command line parsing.
#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace camsim {

namespace {

// Only digits are accepted before strtoull runs, because strtoull itself accepts leading spaces
// and a minus sign. errno catches values past 64 bits, and `max` caps the rest.
bool parse_unsigned(const std::string& text, uint64_t max, uint64_t& out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > max)
        return false;
    out = v;
    return true;
}

// A later occurrence of an option overwrites an earlier one.
bool apply_option(const std::string& name, const std::string& value, Options& out,
                  std::string& error)
{
    uint64_t n = 0;
    if (name == "--scenario") {
        out.scenario_path = value;
    } else if (name == "--events") {
        out.events_path = value;
    } else if (name == "--ready") {
        out.ready_path = value;
    } else if (name == "--max-seconds") {
        // 7 * 24 * 3600 = 604800 seconds is one week. Zero is refused along with values that are
        // too large.
        if (!parse_unsigned(value, 7 * 24 * 3600, n) || n == 0) {
            error = "--max-seconds wants a whole number of seconds from 1 to 604800";
            return false;
        }
        out.max_seconds = static_cast<int64_t>(n);
    } else if (name == "--seed") {
        if (!parse_unsigned(value, UINT64_MAX, n)) {
            error = "--seed wants a non-negative whole number";
            return false;
        }
        out.seed = n;
    } else {
        error = "unknown option " + name;
        return false;
    }
    return true;
}

} // namespace

const char* usage_text()
{
    return "usage: camsim --scenario FILE.json --events EVENTS.jsonl [--ready FILE]\n"
           "              [--max-seconds N] [--seed N]\n";
}

// "--name=value" splits at the first '='. Any other argument takes the next word as its value,
// even one starting with "--". A stray word therefore fails as an unknown option. -h or --help
// only counts if no earlier argument already failed.
ParseOutcome parse_options(int argc, char** argv, Options& out, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return ParseOutcome::Help;
        std::string value;
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unexpected argument " + arg;
            return ParseOutcome::Error;
        }
        if (!apply_option(arg, value, out, error))
            return ParseOutcome::Error;
    }
    // The required paths are checked only after every argument has been read, so order does not
    // matter.
    if (out.scenario_path.empty() || out.events_path.empty()) {
        error = "--scenario and --events are required";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

} // namespace camsim
