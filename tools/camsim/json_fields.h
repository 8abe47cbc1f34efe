// Typed, validated access to the members of one scenario JSON object.
#pragma once

#include <cJSON.h>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace camsim {

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every accessor throws ScenarioError naming the object and the key, so a
// typo in a test's scenario fails loudly instead of falling back to a default.
class JsonFields {
public:
    // Throws unless `object` is a JSON object.
    JsonFields(const cJSON* object, std::string where);

    // Rejects keys outside `allowed` and keys given twice.
    void allow_only(std::initializer_list<const char*> allowed) const;

    const cJSON* find(const char* key) const;
    bool has(const char* key) const { return find(key) != nullptr; }

    std::string required_text(const char* key) const;
    std::string text(const char* key, const std::string& fallback) const;
    bool boolean(const char* key, bool fallback) const;
    int64_t integer(const char* key, int64_t fallback, int64_t min, int64_t max) const;

    [[noreturn]] void fail(const char* key, const std::string& problem) const;
    const std::string& where() const { return where_; }

private:
    const cJSON* object_;
    std::string where_;
};

// A whole-number JSON value within [min, max]; throws with `what` otherwise.
int64_t json_integer(const cJSON* item, int64_t min, int64_t max, const std::string& what);

// A message code written as a number, a decimal text or "0x"-prefixed hex text.
uint16_t json_message_code(const cJSON* item, const std::string& what);
uint16_t parse_message_code(const std::string& text, const std::string& what);

} // namespace camsim
