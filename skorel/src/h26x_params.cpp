// h26x_params.cpp: bit reading and the parameter set fields of H.264 (7.3.2.1) and
// H.265 (7.3.2.2, profile_tier_level 7.3.3).
#include "h26x_params.h"

namespace skorel::mp4 {
namespace {

// Every field read here lies within the first bytes of a set (the H.265 profile_tier_level
// with all sub-layers is under 100 bytes); the rest need not be unescaped.
constexpr size_t kParsedPrefix = 256;

// Clamps the bytes handed to BitReader. A 1000-byte set is cut to 256, while a 20-byte set stays
// 20.
size_t prefix(size_t size) { return size < kParsedPrefix ? size : kParsedPrefix; }

} // namespace

BitReader::BitReader(const uint8_t *data, size_t size)
{
    // Removing escape bytes only ever shrinks the data, so size is an upper bound on the payload
    // length.
    rbsp_.reserve(size);
    size_t zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        // emulation_prevention_three_byte: 0x03 after two zero bytes is not payload.
        if (zeros >= 2 && data[i] == 3) {
            // Resetting the count after a dropped 0x03 means each escape needs two fresh zero
            // bytes. For example, 00 00 03 00 00 03 01 becomes 00 00 00 00 01.
            zeros = 0;
            continue;
        }
        // Only payload bytes count toward the run of zeros.
        zeros = data[i] == 0 ? zeros + 1 : 0;
        rbsp_.push_back(data[i]);
    }
}

// Past the end, each bit reads as zero, but pos_ still advances so that overrun() can report the
// over-read. For example, reading 3 bits from {0xA0} gives binary 101, which is 5.
uint32_t BitReader::bits(unsigned n)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        size_t byte = pos_ >> 3;
        uint32_t bit = 0;
        if (byte < rbsp_.size())
            bit = (rbsp_[byte] >> (7 - (pos_ & 7))) & 1u;
        v = (v << 1) | bit;
        ++pos_;
    }
    return v;
}

void BitReader::skip(size_t n)
{
    pos_ += n;
}

// Counts leading zero bits up to the first 1, then reads that many more bits: value = 2^leading -
// 1 + suffix. For example, 00111 has two zeros and suffix 11 (3), giving 3 + 3 = 6.
uint32_t BitReader::ue()
{
    unsigned leading = 0;
    while (bits(1) == 0) {
        // A run of 32 zeros, or running past the data, returns UINT32_MAX. The callers' range
        // checks then reject that value.
        if (++leading >= 32 || overrun())
            return UINT32_MAX;
    }
    if (leading == 0)
        return 0;
    uint64_t v = (uint64_t{1} << leading) - 1 + bits(leading);
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

bool avc_profile_has_chroma_info(uint8_t p)
{
    switch (p) {
    case 100: case 110: case 122: case 244: case 44: case 83:
    case 86: case 118: case 128: case 134: case 138: case 139:
        return true;
    default:
        return false;
    }
}

bool parse_avc_sps(const uint8_t *nal, size_t size, AvcSpsInfo *out)
{
    if (!nal || size < 4)
        return false;
    // These three bytes sit at fixed places right after the one-byte header, so they are read
    // before any unescaping.
    out->profile_idc = nal[1];
    out->constraint_flags = nal[2];
    out->level_idc = nal[3];
    // SPS data for profiles outside the list carries no chroma or depth fields, so out keeps its
    // defaults of chroma 1 and depth 0 for those profiles.
    if (!avc_profile_has_chroma_info(out->profile_idc))
        return true;
    BitReader br(nal + 4, prefix(size - 4));
    br.ue(); // seq_parameter_set_id
    out->chroma_format_idc = br.ue();
    if (out->chroma_format_idc == 3)
        br.skip(1); // separate_colour_plane_flag
    out->bit_depth_luma_minus8 = br.ue();
    out->bit_depth_chroma_minus8 = br.ue();
    // Bad or truncated values are replaced instead of failing the parse. This is also where a
    // UINT32_MAX from ue() is caught.
    if (br.overrun() || out->chroma_format_idc > 3 || out->bit_depth_luma_minus8 > 6 ||
        out->bit_depth_chroma_minus8 > 6) {
        // Keep the record valid: the common 8-bit 4:2:0 values.
        out->chroma_format_idc = 1;
        out->bit_depth_luma_minus8 = out->bit_depth_chroma_minus8 = 0;
    }
    return true;
}

namespace {

// Reads 2+1+5+32+48+8 = 96 bits. The 48-bit constraint field is built from a high 16-bit part and
// a low 32-bit part, because bits() returns at most 32 bits.
void read_general_ptl(BitReader &br, HevcSpsInfo *out)
{
    out->profile_space = static_cast<uint8_t>(br.bits(2));
    out->tier_flag = static_cast<uint8_t>(br.bits(1));
    out->profile_idc = static_cast<uint8_t>(br.bits(5));
    out->compatibility_flags = br.bits(32);
    uint64_t hi = br.bits(16);
    out->constraint_flags = (hi << 32) | br.bits(32);
    out->level_idc = static_cast<uint8_t>(br.bits(8));
}

// Reads two flags per sub-layer, then pads to eight flag pairs. For example, 2 sub-layers read 4
// flag bits and skip 12 reserved bits, then skip 88 bits for each profile present and 8 bits for
// each level present.
void skip_sub_layers_ptl(BitReader &br, unsigned max_sub_layers_minus1)
{
    // The arrays hold 8 entries, and the caller rejects any count above 6, so each index stays in
    // range.
    bool profile_present[8] = {};
    bool level_present[8] = {};
    for (unsigned i = 0; i < max_sub_layers_minus1; ++i) {
        profile_present[i] = br.bits(1);
        level_present[i] = br.bits(1);
    }
    if (max_sub_layers_minus1 > 0)
        br.skip(2 * (8 - max_sub_layers_minus1)); // reserved_zero_2bits
    for (unsigned i = 0; i < max_sub_layers_minus1; ++i) {
        if (profile_present[i])
            br.skip(88);
        if (level_present[i])
            br.skip(8);
    }
}

} // namespace

bool parse_hevc_sps(const uint8_t *nal, size_t size, HevcSpsInfo *out)
{
    if (!nal || size < 3)
        return false;
    // Skips the two-byte NAL header. The set's fields start at the third byte.
    BitReader br(nal + 2, prefix(size - 2));
    br.skip(4); // sps_video_parameter_set_id
    unsigned max_sub_layers_minus1 = br.bits(3);
    // The 3-bit field can hold 7. Values above 6 are refused, which also keeps
    // skip_sub_layers_ptl's arrays and padding arithmetic in bounds.
    if (max_sub_layers_minus1 > 6)
        return false;
    out->max_sub_layers = static_cast<uint8_t>(max_sub_layers_minus1 + 1);
    out->temporal_id_nesting = static_cast<uint8_t>(br.bits(1));
    read_general_ptl(br, out);
    skip_sub_layers_ptl(br, max_sub_layers_minus1);
    br.ue(); // sps_seq_parameter_set_id
    out->chroma_format_idc = br.ue();
    if (out->chroma_format_idc == 3)
        br.skip(1); // separate_colour_plane_flag
    br.ue(); // pic_width_in_luma_samples
    br.ue(); // pic_height_in_luma_samples
    if (br.bits(1)) { // conformance_window_flag
        for (int i = 0; i < 4; ++i)
            br.ue();
    }
    out->bit_depth_luma_minus8 = br.ue();
    out->bit_depth_chroma_minus8 = br.ue();
    // A ue() that ran out of bits or hit 32 zeros returns UINT32_MAX. The range checks here make
    // that case return false.
    return !br.overrun() && out->chroma_format_idc <= 3 && out->bit_depth_luma_minus8 <= 8 &&
           out->bit_depth_chroma_minus8 <= 8;
}

} // namespace skorel::mp4
