// annexb.h: splitting an H.264/H.265 Annex B byte stream into NAL units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skorel::mp4 {

// One NAL unit inside a caller-owned buffer (no start code, no trailing zero bytes).
struct NalUnit {
    const uint8_t *data;
    size_t size;
};

// Splits `data` at every start code (0x000001 and the zero bytes before it). Bytes before
// the first start code are ignored; empty units are skipped.
std::vector<NalUnit> split_annexb(const uint8_t *data, size_t size);

} // namespace skorel::mp4
