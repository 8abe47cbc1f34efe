// JSON-line building with byte-exact escaping of payloads.
#include "event_record.h"

#include <cinttypes>
#include <cstdio>

namespace camsim {

namespace {

void append_escaped_byte(std::string& out, uint8_t b)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(b));
    out += buf;
}

// Length of the valid UTF-8 sequence starting at data[0], or 0 when the
// bytes there are not one (overlong forms and surrogates count as invalid).
size_t utf8_sequence_length(const uint8_t* data, size_t size)
{
    const uint8_t b0 = data[0];
    size_t len = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    // Lead bytes 0x80–0xC1 and 0xF5–0xFF fall to the final branch and are rejected outright.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2; min = 0x80; cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3; min = 0x800; cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4; min = 0x10000; cp = b0 & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid.
    if (size < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (data[i] & 0x3Fu);
    }
    // Catches forms the lead-byte ranges let through, e.g. E0 80 80 decodes to 0 (below 0x800,
    // overlong), ED A0 80 to 0xD800 (surrogate), F4 90 80 80 to 0x110000 (too large).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

void append_json_escaped(std::string& out, const uint8_t* data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        const uint8_t b = data[i];
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            append_escaped_byte(out, b);
            ++i;
        } else if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (size_t len = utf8_sequence_length(data + i, size - i)) {
            out.append(reinterpret_cast<const char*>(data + i), len);
            i += len;
        } else {
            append_escaped_byte(out, b);
            ++i;
        }
    }
}

// Puts a comma before every field but the first. The key is copied without escaping.
void EventRecord::begin_field(const char* key)
{
    if (!empty_)
        body_ += ',';
    empty_ = false;
    body_ += '"';
    body_ += key;
    body_ += "\":";
}

EventRecord& EventRecord::add_int(const char* key, int64_t value)
{
    begin_field(key);
    body_ += std::to_string(value);
    return *this;
}

EventRecord& EventRecord::add_bool(const char* key, bool value)
{
    begin_field(key);
    body_ += value ? "true" : "false";
    return *this;
}

EventRecord& EventRecord::add_text(const char* key, const std::string& value)
{
    return add_bytes(key, reinterpret_cast<const uint8_t*>(value.data()), value.size());
}

EventRecord& EventRecord::add_bytes(const char* key, const uint8_t* data, size_t size)
{
    begin_field(key);
    body_ += '"';
    append_json_escaped(body_, data, size);
    body_ += '"';
    return *this;
}

// Two lowercase hex digits per byte, high nibble first.
EventRecord& EventRecord::add_hex(const char* key, const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    begin_field(key);
    body_ += '"';
    for (size_t i = 0; i < size; ++i) {
        body_ += digits[data[i] >> 4];
        body_ += digits[data[i] & 0x0F];
    }
    body_ += '"';
    return *this;
}

EventRecord& EventRecord::add_token(const char* key, uint64_t token)
{
    char buf[24];
    // Zero-padded to 16 digits, e.g. token 1 becomes "0000000000000001".
    std::snprintf(buf, sizeof buf, "%016" PRIx64, token);
    begin_field(key);
    body_ += '"';
    body_ += buf;
    body_ += '"';
    return *this;
}

} // namespace camsim
