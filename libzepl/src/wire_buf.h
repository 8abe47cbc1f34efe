/*
 * wire_buf.h - bounds-checked little-endian field access on byte buffers. Every read or
 * write outside the buffer is refused and marks the accessor as failed; nothing casts a
 * struct over received bytes.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class WireReader {
public:
    WireReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    size_t size() const { return size_; }

    uint8_t u8(size_t off) { return fits(off, 1) ? data_[off] : 0; }
    uint16_t u16(size_t off)
    {
        return fits(off, 2) ? (uint16_t)(data_[off] | data_[off + 1] << 8) : 0;
    }
    uint32_t u32(size_t off)
    {
        if (!fits(off, 4))
            return 0;
        return (uint32_t)data_[off] | (uint32_t)data_[off + 1] << 8 |
               (uint32_t)data_[off + 2] << 16 | (uint32_t)data_[off + 3] << 24;
    }
    uint64_t u64(size_t off) { return fits(off, 8) ? (uint64_t)u32(off) | (uint64_t)u32(off + 4) << 32 : 0; }
    // Copies a zero-terminated text field of width n into out (out has room for n + 1).
    void text(size_t off, size_t n, char *out)
    {
        out[0] = '\0';
        if (!fits(off, n))
            return;
        size_t len = strnlen(reinterpret_cast<const char *>(data_ + off), n);
        memcpy(out, data_ + off, len);
        out[len] = '\0';
    }

private:
    bool fits(size_t off, size_t n)
    {
        if (off > size_ || n > size_ - off) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t *data_;
    size_t size_;
    bool ok_ = true;
};

class WireWriter {
public:
    WireWriter(uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }

    void u8(size_t off, uint8_t v)
    {
        if (fits(off, 1))
            data_[off] = v;
    }
    void u16(size_t off, uint16_t v)
    {
        if (fits(off, 2)) {
            data_[off] = (uint8_t)v;
            data_[off + 1] = (uint8_t)(v >> 8);
        }
    }
    void u32(size_t off, uint32_t v)
    {
        if (fits(off, 4)) {
            for (int i = 0; i < 4; ++i)
                data_[off + i] = (uint8_t)(v >> (8 * i));
        }
    }
    void u64(size_t off, uint64_t v)
    {
        if (fits(off, 8)) {
            u32(off, (uint32_t)v);
            u32(off + 4, (uint32_t)(v >> 32));
        }
    }
    void bytes(size_t off, const void *src, size_t n)
    {
        if (n && fits(off, n))
            memcpy(data_ + off, src, n);
    }
    // Writes text into a field of width n, zero-filled; at most n - 1 characters.
    void text(size_t off, size_t n, const char *s)
    {
        if (!fits(off, n))
            return;
        memset(data_ + off, 0, n);
        if (s)
            memcpy(data_ + off, s, strnlen(s, n - 1));
    }

private:
    bool fits(size_t off, size_t n)
    {
        if (off > size_ || n > size_ - off) {
            ok_ = false;
            return false;
        }
        return true;
    }
    uint8_t *data_;
    size_t size_;
    bool ok_ = true;
};
