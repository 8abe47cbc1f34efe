// h26x_params.h: the fields of H.264 and H.265 parameter sets that the MP4 decoder
// configuration records (avcC, hvcC) carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skorel::mp4 {

// Reads bits MSB first from a NAL unit payload with the emulation prevention bytes
// (0x000003) removed. Reads past the end return zeros and set overrun().
class BitReader {
public:
    BitReader(const uint8_t *data, size_t size);
    uint32_t bits(unsigned n); // n <= 32
    void skip(size_t n);
    uint32_t ue();             // Exp-Golomb, capped at 32 leading zeros
    bool overrun() const { return pos_ > rbsp_.size() * 8; }

private:
    std::vector<uint8_t> rbsp_;
    size_t pos_ = 0;
};

// H.264 sequence parameter set fields used by avcC.
struct AvcSpsInfo {
    uint8_t profile_idc = 0;
    uint8_t constraint_flags = 0; // profile_compatibility
    uint8_t level_idc = 0;
    uint32_t chroma_format_idc = 1;
    uint32_t bit_depth_luma_minus8 = 0;
    uint32_t bit_depth_chroma_minus8 = 0;
};

// True for the profiles whose SPS (and avcC) carry chroma format and bit depths.
bool avc_profile_has_chroma_info(uint8_t profile_idc);

// Parses a whole SPS NAL unit (header byte included). False when it is too short.
bool parse_avc_sps(const uint8_t *nal, size_t size, AvcSpsInfo *out);

// H.265 sequence parameter set fields used by the hvcC header.
struct HevcSpsInfo {
    uint8_t profile_space = 0;
    uint8_t tier_flag = 0;
    uint8_t profile_idc = 0;
    uint32_t compatibility_flags = 0;
    uint64_t constraint_flags = 0; // 48 bits
    uint8_t level_idc = 0;
    uint32_t chroma_format_idc = 1;
    uint32_t bit_depth_luma_minus8 = 0;
    uint32_t bit_depth_chroma_minus8 = 0;
    uint8_t max_sub_layers = 1;
    uint8_t temporal_id_nesting = 0;
};

// Parses a whole SPS NAL unit (2-byte header included) up to the bit depths. False when
// it ends early or holds out-of-range values.
bool parse_hevc_sps(const uint8_t *nal, size_t size, HevcSpsInfo *out);

} // namespace skorel::mp4
