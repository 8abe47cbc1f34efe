// mp4_decoder_config.h: the avcC and hvcC decoder configuration records (ISO/IEC 14496-15)
// built from the parameter sets of a key frame.
#pragma once

#include <cstdint>
#include <vector>

#include "annexb.h"

namespace skorel::mp4 {

// Parameter sets collected from a key frame, in stream order per kind.
struct ParameterSets {
    std::vector<NalUnit> vps; // H.265 only
    std::vector<NalUnit> sps;
    std::vector<NalUnit> pps;
};

// Keeps the H.264 SPS (7) and PPS (8) units of `units`.
ParameterSets collect_avc_parameter_sets(const std::vector<NalUnit> &units);
// Keeps the H.265 VPS (32), SPS (33) and PPS (34) units of `units`.
ParameterSets collect_hevc_parameter_sets(const std::vector<NalUnit> &units);

// True when the sets are enough to describe the stream: H.264 needs an SPS and a PPS,
// H.265 a VPS, an SPS and a PPS. At most 31 H.264 SPS are kept (a 5-bit count).
bool avc_sets_complete(const ParameterSets &sets);
bool hevc_sets_complete(const ParameterSets &sets);

// The record bytes (box payload, without the box header). False when a set is too large
// for its 16-bit length or the record passes its size limit (1023 bytes avcC, 1024 hvcC).
bool build_avcc(const ParameterSets &sets, std::vector<uint8_t> *out);
bool build_hvcc(const ParameterSets &sets, std::vector<uint8_t> *out);

} // namespace skorel::mp4
