// mp4_byte_writer.cpp: big-endian field writing and box size patching.
#include "mp4_byte_writer.h"

#include <limits>

namespace skorel::mp4 {

void ByteWriter::u16(uint32_t v)
{
    // High byte first; u8 keeps only the low 8 bits of each shifted value, so any bits of v above
    // 16 are dropped.
    u8(v >> 8);
    u8(v);
}

void ByteWriter::u24(uint32_t v)
{
    u8(v >> 16);
    // The top byte, then the low 16 bits: 0x0A0B0C is written as 0A 0B 0C.
    u16(v & 0xFFFF);
}

void ByteWriter::u32(uint32_t v)
{
    uint8_t b[4];
    put_be32(b, v);
    bytes(b, 4);
}

void ByteWriter::u64(uint64_t v)
{
    u32(static_cast<uint32_t>(v >> 32));
    u32(static_cast<uint32_t>(v));
}

void ByteWriter::bytes(const uint8_t *p, size_t n)
{
    if (n > 0)
        buf_.insert(buf_.end(), p, p + n);
}

size_t ByteWriter::begin_box(const char *type)
{
    size_t start = buf_.size();
    // The start returned below is where end_box later writes the real length over this zero.
    u32(0); // size, patched by end_box
    fourcc(type);
    return start;
}

size_t ByteWriter::begin_full_box(const char *type, uint32_t version, uint32_t flags)
{
    size_t start = begin_box(type);
    u8(version);
    u24(flags);
    return start;
}

void ByteWriter::end_box(size_t start)
{
    // The length includes the 8-byte header, so a box closed with nothing written inside it gets
    // size 8.
    size_t len = buf_.size() - start;
    if (start > buf_.size() || len > std::numeric_limits<uint32_t>::max()) {
        ok_ = false;
        return;
    }
    patch_u32(start, static_cast<uint32_t>(len));
}

void ByteWriter::patch_u32(size_t pos, uint32_t v)
{
    // Four whole bytes must exist at pos; otherwise nothing is written and ok() turns false.
    if (pos > buf_.size() || buf_.size() - pos < 4) {
        ok_ = false;
        return;
    }
    put_be32(&buf_[pos], v);
}

} // namespace skorel::mp4
