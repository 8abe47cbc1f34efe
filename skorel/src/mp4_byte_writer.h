// mp4_byte_writer.h: growable big-endian byte buffer with box size patching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skorel::mp4 {

// Appends big-endian fields; a box is opened with a placeholder size and closed by
// patching that size once its contents are known. Patches out of range are ignored and
// mark the writer broken (checked by ok()).
class ByteWriter {
public:
    void u8(uint32_t v) { buf_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v);
    void u24(uint32_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    void bytes(const uint8_t *p, size_t n);
    void fourcc(const char *type) { bytes(reinterpret_cast<const uint8_t *>(type), 4); }

    // Writes size 0 and the type; returns the box start for end_box().
    size_t begin_box(const char *type);
    // begin_box() followed by version and 24-bit flags.
    size_t begin_full_box(const char *type, uint32_t version, uint32_t flags);
    // Patches the 32-bit size of the box opened at `start`.
    void end_box(size_t start);
    void patch_u32(size_t pos, uint32_t v);

    size_t size() const { return buf_.size(); }
    const uint8_t *data() const { return buf_.data(); }
    bool ok() const { return ok_; }

private:
    std::vector<uint8_t> buf_;
    bool ok_ = true;
};

// Stores v big-endian in out[0..3].
inline void put_be32(uint8_t *out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

} // namespace skorel::mp4
