// Splits an H.264 or H.265 Annex-B byte stream into access units.
#pragma once

#include "media_codecs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace camsim {

// One picture with the parameter sets and SEI that precede it, start codes
// included, as a slice of the stream.
struct AccessUnit {
    size_t offset = 0;
    size_t size = 0;
    bool key = false; // holds an IDR (H.264) or IRAP (H.265) picture
};

// Bytes before the first start code are skipped. An access unit begins at an
// access unit delimiter, at a parameter set or prefix SEI that follows a
// picture, or at a slice that starts a new picture after a previous slice.
std::vector<AccessUnit> split_access_units(const uint8_t* data, size_t size, VideoCodec codec);

} // namespace camsim
