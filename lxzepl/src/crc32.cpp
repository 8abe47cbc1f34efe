// CRC-32 with a table of the bit-reversed polynomial, built once on first use.
#include "crc32.h"

#include <array>

namespace lxzepl {

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

constexpr uint32_t reverseBits(uint32_t v)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i) {
        r = (r << 1) | (v & 1u);
        v >>= 1;
    }
    return r;
}

using Table = std::array<uint32_t, 256>;

Table buildTable()
{
    const uint32_t reflected = reverseBits(kPolynomial); // 0xEDB88320
    Table table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (reflected ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}

const Table &table()
{
    // A function-local static is initialised exactly once even when several transfer or check
    // threads reach it together.
    static const Table t = buildTable();
    return t;
}

} // namespace

uint32_t crc32(uint32_t preset, const void *data, size_t size)
{
    const Table &t = table();
    const auto *p = static_cast<const uint8_t *>(data);
    uint32_t c = preset;
    for (size_t i = 0; i < size; ++i)
        c = t[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

} // namespace lxzepl
