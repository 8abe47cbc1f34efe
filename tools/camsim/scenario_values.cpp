// Parsing of the scenario's delay and per-code tables.
#include "scenario_values.h"

#include "json_fields.h"

namespace camsim {

namespace {

// Upper bound for every delay value: one hour, 3,600,000 ms.
constexpr int64_t kMaxDelayMs = 3600 * 1000;

// Calls fn(code, item, what) for every member of a code-keyed object.
template <typename Fn>
void for_each_code(const cJSON* item, const std::string& what, const char* shape, Fn fn)
{
    if (!cJSON_IsObject(item))
        throw ScenarioError(what + ": expected an object of " + shape);
    for (const cJSON* it = item->child; it; it = it->next) {
        // A member with no name is passed on as an empty key.
        const std::string key = it->string ? it->string : "";
        // The path given to fn names the exact entry: "lan_results" with key "0x3880" becomes
        // lan_results["0x3880"].
        fn(parse_message_code(key, what), it, what + "[\"" + key + "\"]");
    }
}

} // namespace

DelayRange parse_delay(const cJSON* item, const std::string& what)
{
    // Only a two-element array is accepted; [5] or [1, 2, 3] throws.
    if (!cJSON_IsArray(item) || cJSON_GetArraySize(item) != 2)
        throw ScenarioError(what + ": expected [min, max] in milliseconds");
    DelayRange d;
    d.min_ms = json_integer(cJSON_GetArrayItem(item, 0), 0, kMaxDelayMs, what + "[0]");
    d.max_ms = json_integer(cJSON_GetArrayItem(item, 1), 0, kMaxDelayMs, what + "[1]");
    // Equal bounds are allowed and give a fixed delay; [200, 100] throws.
    if (d.min_ms > d.max_ms)
        throw ScenarioError(what + ": min is larger than max");
    return d;
}

DelayRange parse_delay_or_fixed(const cJSON* item, const std::string& what)
{
    // An array gets the full [min, max] checks; anything else must be one integer in range, so 250
    // becomes {250, 250}.
    if (cJSON_IsArray(item))
        return parse_delay(item, what);
    const int64_t ms = json_integer(item, 0, kMaxDelayMs, what);
    return DelayRange{ms, ms};
}

std::map<uint16_t, uint16_t> parse_results(const cJSON* item, const std::string& what)
{
    std::map<uint16_t, uint16_t> results;
    for_each_code(item, what, "\"0xCODE\": result",
                  [&](uint16_t code, const cJSON* v, const std::string& w) {
                      // Assignment means that when two members parse to the same code, the later
                      // one wins.
                      results[code] = static_cast<uint16_t>(json_integer(v, 0, 0xFFFF, w));
                  });
    return results;
}

std::set<uint16_t> parse_drop(const cJSON* item, const std::string& what)
{
    if (!cJSON_IsArray(item))
        throw ScenarioError(what + ": expected an array of message codes");
    std::set<uint16_t> codes;
    // Repeated codes collapse into one entry, and an empty array gives an empty set.
    for (const cJSON* it = item->child; it; it = it->next)
        codes.insert(json_message_code(it, what));
    return codes;
}

std::map<uint16_t, DelayRange> parse_code_delays(const cJSON* item, const std::string& what)
{
    std::map<uint16_t, DelayRange> delays;
    for_each_code(item, what, "\"0xCODE\": ms or [min, max]",
                  [&](uint16_t code, const cJSON* v, const std::string& w) {
                      delays[code] = parse_delay_or_fixed(v, w);
                  });
    return delays;
}

std::map<uint16_t, std::string> parse_code_texts(const cJSON* item, const std::string& what)
{
    std::map<uint16_t, std::string> texts;
    for_each_code(item, what, "\"0xCODE\": text",
                  [&](uint16_t code, const cJSON* v, const std::string&) {
                      if (cJSON_IsString(v)) {
                          texts[code] = v->valuestring;
                          return;
                      }
                      // Objects and arrays are taken as the JSON text to send.
                      char* printed = cJSON_PrintUnformatted(v);
                      texts[code] = printed ? printed : "";
                      cJSON_free(printed);
                  });
    return texts;
}

} // namespace camsim
