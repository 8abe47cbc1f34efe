// Little-endian byte reader and writer.
#include "byte_io.h"

namespace camsim {

namespace {

void put_le(std::vector<uint8_t>& out, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

void ByteWriter::u8(uint8_t v) { out_.push_back(v); }
void ByteWriter::u16(uint16_t v) { put_le(out_, v, 2); }
void ByteWriter::u32(uint32_t v) { put_le(out_, v, 4); }
void ByteWriter::u64(uint64_t v) { put_le(out_, v, 8); }
// The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
void ByteWriter::i32(int32_t v) { put_le(out_, static_cast<uint32_t>(v), 4); }

void ByteWriter::zeros(size_t count) { out_.insert(out_.end(), count, 0); }

void ByteWriter::bytes(const uint8_t* data, size_t count)
{
    if (count > 0)
        out_.insert(out_.end(), data, data + count);
}

void ByteWriter::text(const std::string& value, size_t field_size)
{
    if (field_size == 0)
        return;
    // "camtally" in a 16-byte field gives 8 text bytes and 8 zeros; a 20-character value keeps 15
    // bytes and one zero.
    const size_t kept = value.size() < field_size ? value.size() : field_size - 1;
    bytes(reinterpret_cast<const uint8_t*>(value.data()), kept);
    zeros(field_size - kept);
}

uint64_t ByteReader::read_le(size_t width)
{
    // Comparing size_ - pos_ instead of pos_ + width can't overflow. Once ok_ is false, every
    // later read returns 0 and pos_ stops moving.
    if (!ok_ || size_ - pos_ < width) {
        ok_ = false;
        return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += width;
    return v;
}

uint8_t ByteReader::u8() { return static_cast<uint8_t>(read_le(1)); }
uint16_t ByteReader::u16() { return static_cast<uint16_t>(read_le(2)); }
uint32_t ByteReader::u32() { return static_cast<uint32_t>(read_le(4)); }
uint64_t ByteReader::u64() { return read_le(8); }
int32_t ByteReader::i32() { return static_cast<int32_t>(static_cast<uint32_t>(read_le(4))); }

void ByteReader::skip(size_t count)
{
    if (!ok_ || size_ - pos_ < count) {
        ok_ = false;
        return;
    }
    pos_ += count;
}

std::string ByteReader::text(size_t field_size)
{
    if (!ok_ || size_ - pos_ < field_size) {
        ok_ = false;
        return {};
    }
    const uint8_t* start = data_ + pos_;
    size_t len = 0;
    while (len < field_size && start[len] != 0)
        ++len;
    // The whole field is consumed wherever the terminator sits, so the next read starts at the
    // following field.
    pos_ += field_size;
    return std::string(reinterpret_cast<const char*>(start), len);
}

} // namespace camsim
