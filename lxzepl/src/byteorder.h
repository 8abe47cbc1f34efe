/*
 * byteorder.h - little-endian reads and writes of 32- and 64-bit words at any byte address:
 * the one set lxzepl's file headers and stream-ring frame records are read and written with.
 */
#pragma once

#include <cstdint>

namespace lxzepl {

inline uint32_t readLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void writeLe32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

inline uint64_t readLe64(const uint8_t *p)
{
    return uint64_t(readLe32(p)) | uint64_t(readLe32(p + 4)) << 32;
}

inline void writeLe64(uint8_t *p, uint64_t value)
{
    writeLe32(p, uint32_t(value));
    writeLe32(p + 4, uint32_t(value >> 32));
}

} // namespace lxzepl
