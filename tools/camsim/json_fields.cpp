// Typed, validated access to scenario JSON members.
#include "json_fields.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace camsim {

JsonFields::JsonFields(const cJSON* object, std::string where)
    : object_(object), where_(std::move(where))
{
    // Rejecting a null or non-object here lets every accessor walk object_ without further checks.
    if (!cJSON_IsObject(object_))
        throw ScenarioError(where_ + ": expected a JSON object");
}

void JsonFields::allow_only(std::initializer_list<const char*> allowed) const
{
    std::set<std::string> seen;
    // Walks the raw child list because cJSON keeps a repeated key as separate children, and a
    // lookup by name would only see the first one.
    for (const cJSON* it = object_->child; it; it = it->next) {
        // A member without a name is checked as the empty key.
        const std::string key = it->string ? it->string : "";
        bool known = false;
        for (const char* a : allowed)
            known = known || key == a;
        if (!known)
            throw ScenarioError(where_ + ": unknown key \"" + key + "\"");
        // The insert fails on a key's second occurrence, so {"a":1,"a":2} throws "given twice".
        if (!seen.insert(key).second)
            throw ScenarioError(where_ + ": key \"" + key + "\" given twice");
    }
}

const cJSON* JsonFields::find(const char* key) const
{
    return cJSON_GetObjectItemCaseSensitive(object_, key);
}

void JsonFields::fail(const char* key, const std::string& problem) const
{
    throw ScenarioError(where_ + ": \"" + key + "\": " + problem);
}

std::string JsonFields::required_text(const char* key) const
{
    if (!has(key))
        fail(key, "required");
    // The empty fallback is never returned, because has() just confirmed the key and fail() does
    // not return.
    return text(key, "");
}

std::string JsonFields::text(const char* key, const std::string& fallback) const
{
    const cJSON* item = find(key);
    if (!item)
        return fallback;
    if (!cJSON_IsString(item))
        fail(key, "expected a string");
    return item->valuestring;
}

bool JsonFields::boolean(const char* key, bool fallback) const
{
    const cJSON* item = find(key);
    if (!item)
        return fallback;
    if (!cJSON_IsBool(item))
        fail(key, "expected true or false");
    return cJSON_IsTrue(item);
}

int64_t JsonFields::integer(const char* key, int64_t fallback, int64_t min, int64_t max) const
{
    const cJSON* item = find(key);
    if (!item)
        return fallback;
    // The label ends in the quoted key, so a range error reads like "<where>: \"key\": expected a
    // whole number in 0..10".
    return json_integer(item, min, max, where_ + ": \"" + key + "\"");
}

int64_t json_integer(const cJSON* item, int64_t min, int64_t max, const std::string& what)
{
    // Both failure messages show the bounds, so the range text is built once.
    const std::string range = " in " + std::to_string(min) + ".." + std::to_string(max);
    if (!cJSON_IsNumber(item))
        throw ScenarioError(what + ": expected a whole number" + range);
    const double v = item->valuedouble;
    // JSON numbers arrive as doubles: 2.5 fails the floor test, NaN and infinity fail isfinite,
    // and 11 with max 10 fails the bounds, so the cast below only sees whole values in min..max.
    if (!std::isfinite(v) || v != std::floor(v) || v < static_cast<double>(min) ||
        v > static_cast<double>(max))
        throw ScenarioError(what + ": expected a whole number" + range);
    return static_cast<int64_t>(v);
}

uint16_t parse_message_code(const std::string& text, const std::string& what)
{
    // Plain "0x" has size 2, so it is not treated as hex; it is checked as decimal digits and
    // rejected because 'x' is not a digit.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // At most six digits keeps strtoul well inside unsigned long; the 16-bit limit is checked
    // afterwards, so "0x10000" parses and then fails the range check.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of(allowed) != std::string::npos)
        throw ScenarioError(what + ": \"" + text + "\" is not a message code like \"0x2200\"");
    const unsigned long v = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (v > 0xFFFF)
        throw ScenarioError(what + ": \"" + text + "\" is out of the 16-bit code range");
    return static_cast<uint16_t>(v);
}

uint16_t json_message_code(const cJSON* item, const std::string& what)
{
    // Text goes through parse_message_code, while a number reuses json_integer bounded to
    // 0..0xFFFF, so 65536 or 1.5 is rejected.
    if (cJSON_IsString(item))
        return parse_message_code(item->valuestring, what);
    if (!cJSON_IsNumber(item))
        throw ScenarioError(what + ": expected a message code like \"0x2200\"");
    return static_cast<uint16_t>(json_integer(item, 0, 0xFFFF, what));
}

} // namespace camsim
