// Little-endian byte reader and writer: the only way camsim touches wire bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

// Appends little-endian fields to a growing buffer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i32(int32_t v);
    void zeros(size_t count);
    void bytes(const uint8_t* data, size_t count);
    // A zero-terminated text in a fixed field: cut to field_size - 1 bytes
    // so the terminator always fits, the rest zero-filled.
    void text(const std::string& value, size_t field_size);

private:
    std::vector<uint8_t>& out_;
};

// Reads little-endian fields from a fixed buffer. A read past the end yields
// zero and makes the reader fail for good, so callers check ok() once at the
// end instead of after every field.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    int32_t i32();
    void skip(size_t count);
    // A zero-terminated text from a fixed field of field_size bytes; a field
    // without a terminator yields all its bytes.
    std::string text(size_t field_size);

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

private:
    uint64_t read_le(size_t width);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace camsim
