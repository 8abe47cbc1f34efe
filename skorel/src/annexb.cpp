// annexb.cpp: Annex B start code scanning.
#include "annexb.h"

#include <cstring>

namespace skorel::mp4 {
namespace {

// Position of the 0x01 of the next 0x000001 at or after `from`, or `size`.
size_t find_start_code(const uint8_t *data, size_t size, size_t from)
{
    size_t i = from + 2;
    while (i < size) {
        // memchr keeps the scan of large slices at memory speed.
        const void *hit = std::memchr(data + i, 1, size - i);
        if (!hit)
            return size;
        i = static_cast<size_t>(static_cast<const uint8_t *>(hit) - data);
        if (data[i - 1] == 0 && data[i - 2] == 0)
            return i;
        ++i;
    }
    return size;
}

} // namespace

std::vector<NalUnit> split_annexb(const uint8_t *data, size_t size)
{
    std::vector<NalUnit> units;
    if (!data || size < 3)
        return units;
    size_t code = find_start_code(data, size, 0);
    while (code < size) {
        size_t begin = code + 1;
        size_t next = find_start_code(data, size, begin);
        size_t end = next < size ? next - 2 : size;
        // The zero bytes before the next start code (and trailing_zero_8bits) are not
        // part of this unit.
        while (end > begin && data[end - 1] == 0)
            --end;
        if (end > begin)
            units.push_back(NalUnit{data + begin, end - begin});
        code = next;
    }
    return units;
}

} // namespace skorel::mp4
