// One event-log line: a flat JSON object built field by field, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsim {

// Keys are camsim's own ASCII literals; only values are escaped. Separate
// method names per type keep a string literal from silently becoming a bool.
class EventRecord {
public:
    EventRecord& add_int(const char* key, int64_t value);
    EventRecord& add_bool(const char* key, bool value);
    EventRecord& add_text(const char* key, const std::string& value);
    // Arbitrary bytes shown as text: valid UTF-8 is kept, control bytes and
    // bytes that are not part of valid UTF-8 become \u00XX.
    EventRecord& add_bytes(const char* key, const uint8_t* data, size_t size);
    EventRecord& add_hex(const char* key, const uint8_t* data, size_t size);
    // Tokens are shown as 16 hex digits so 64-bit values survive JSON readers
    // that store numbers as doubles.
    EventRecord& add_token(const char* key, uint64_t token);

    // The finished object, without a trailing newline.
    std::string text() const { return body_ + "}"; }

private:
    void begin_field(const char* key);

    std::string body_ = "{";
    bool empty_ = true;
};

// Appends data to out as the inside of a JSON string (no quotes).
void append_json_escaped(std::string& out, const uint8_t* data, size_t size);

} // namespace camsim
