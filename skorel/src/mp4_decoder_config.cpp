// mp4_decoder_config.cpp: AVCDecoderConfigurationRecord and HEVCDecoderConfigurationRecord.
#include "mp4_decoder_config.h"

#include "h26x_params.h"
#include "mp4_byte_writer.h"

namespace skorel::mp4 {
namespace {

// Upper bounds on the finished record; finish() refuses any record that grows past them.
constexpr size_t kMaxAvccSize = 1023;
constexpr size_t kMaxHvccSize = 1024;
// numOfSequenceParameterSets has 5 bits.
constexpr size_t kMaxAvcSps = 31;

// The H.264 NAL type is the low 5 bits of the first header byte; H.265 keeps it in bits 1 to 6,
// e.g. a first byte of 0x42 gives type 33.
unsigned avc_type(const NalUnit &u) { return u.data[0] & 0x1Fu; }
unsigned hevc_type(const NalUnit &u) { return (u.data[0] >> 1) & 0x3Fu; }

// Writes each unit as a 16-bit length and its bytes.
bool write_units(ByteWriter &w, const std::vector<NalUnit> &units)
{
    for (const NalUnit &u : units) {
        // A unit over 65535 bytes cannot carry its 16-bit length, so the whole record is refused
        // and the caller drops its local writer.
        if (u.size > 0xFFFF)
            return false;
        w.u16(static_cast<uint32_t>(u.size));
        w.bytes(u.data, u.size);
    }
    return true;
}

bool finish(const ByteWriter &w, size_t limit, std::vector<uint8_t> *out)
{
    // A writer that failed a patch, or a record past the limit, leaves *out untouched.
    if (!w.ok() || w.size() > limit)
        return false;
    out->assign(w.data(), w.data() + w.size());
    return true;
}

} // namespace

ParameterSets collect_avc_parameter_sets(const std::vector<NalUnit> &units)
{
    ParameterSets sets;
    for (const NalUnit &u : units) {
        // Units past the count caps and units of other types are skipped; those kept stay in
        // stream order, and the PPS cap keeps the count within 8 bits.
        if (avc_type(u) == 7 && sets.sps.size() < kMaxAvcSps)
            sets.sps.push_back(u);
        else if (avc_type(u) == 8 && sets.pps.size() < 255)
            sets.pps.push_back(u);
    }
    return sets;
}

ParameterSets collect_hevc_parameter_sets(const std::vector<NalUnit> &units)
{
    ParameterSets sets;
    for (const NalUnit &u : units) {
        // An H.265 NAL header is 2 bytes, so shorter units are skipped before their type is read.
        if (u.size < 2)
            continue;
        // Array counts are 16-bit; the record's size limit stops long before.
        if (hevc_type(u) == 32 && sets.vps.size() < 16)
            sets.vps.push_back(u);
        else if (hevc_type(u) == 33 && sets.sps.size() < 16)
            sets.sps.push_back(u);
        else if (hevc_type(u) == 34 && sets.pps.size() < 64)
            sets.pps.push_back(u);
    }
    return sets;
}

bool avc_sets_complete(const ParameterSets &sets)
{
    return !sets.sps.empty() && !sets.pps.empty();
}

bool hevc_sets_complete(const ParameterSets &sets)
{
    return !sets.vps.empty() && !sets.sps.empty() && !sets.pps.empty();
}

bool build_avcc(const ParameterSets &sets, std::vector<uint8_t> *out)
{
    AvcSpsInfo sps;
    // The first SPS supplies the profile, level and chroma fields of the header; if it cannot be
    // parsed, no record is built.
    if (!avc_sets_complete(sets) || !parse_avc_sps(sets.sps[0].data, sets.sps[0].size, &sps))
        return false;
    ByteWriter w;
    w.u8(1);                    // configurationVersion
    w.u8(sps.profile_idc);      // AVCProfileIndication
    w.u8(sps.constraint_flags); // profile_compatibility
    w.u8(sps.level_idc);        // AVCLevelIndication
    // lengthSizeMinusOne 3 declares 4-byte NAL length prefixes for the samples.
    w.u8(0xFF);                 // reserved | lengthSizeMinusOne = 3
    // Sets from collect_avc_parameter_sets hold at most 31 SPS, so the count fits the low 5 bits;
    // e.g. one SPS gives 0xE1.
    w.u8(0xE0 | static_cast<uint32_t>(sets.sps.size())); // reserved | numOfSequenceParameterSets
    if (!write_units(w, sets.sps))
        return false;
    w.u8(static_cast<uint32_t>(sets.pps.size())); // numOfPictureParameterSets
    if (!write_units(w, sets.pps))
        return false;
    // Only profiles for which avc_profile_has_chroma_info is true get these extension fields; the
    // masks set the reserved bits to ones.
    if (avc_profile_has_chroma_info(sps.profile_idc)) {
        w.u8(0xFC | sps.chroma_format_idc);       // chroma_format
        w.u8(0xF8 | sps.bit_depth_luma_minus8);   // bit_depth_luma_minus8
        w.u8(0xF8 | sps.bit_depth_chroma_minus8); // bit_depth_chroma_minus8
        w.u8(0);                                  // numOfSequenceParameterSetExt
    }
    return finish(w, kMaxAvccSize, out);
}

namespace {

void write_hvcc_header(ByteWriter &w, const HevcSpsInfo &s, unsigned num_arrays)
{
    w.u8(1); // configurationVersion
    // One byte packs profile_space (2 bits), tier_flag (1 bit) and profile_idc (5 bits).
    w.u8((s.profile_space << 6) | (s.tier_flag << 5) | s.profile_idc);
    w.u32(s.compatibility_flags);                               // general_profile_compatibility_flags
    // The 48 constraint indicator bits come from bits 0-47 of constraint_flags: bits 32-47 go out
    // as u16, then the low 32 bits.
    w.u16(static_cast<uint32_t>(s.constraint_flags >> 32));     // general_constraint_indicator_flags
    w.u32(static_cast<uint32_t>(s.constraint_flags));
    w.u8(s.level_idc);                                          // general_level_idc
    w.u16(0xF000);                                              // min_spatial_segmentation_idc = 0
    w.u8(0xFC);                                                 // parallelismType = 0
    w.u8(0xFC | s.chroma_format_idc);                           // chromaFormat
    w.u8(0xF8 | s.bit_depth_luma_minus8);                       // bitDepthLumaMinus8
    w.u8(0xF8 | s.bit_depth_chroma_minus8);                     // bitDepthChromaMinus8
    w.u16(0);                                                   // avgFrameRate: not given
    // constantFrameRate 0 | numTemporalLayers | temporalIdNested | lengthSizeMinusOne 3
    w.u8((s.max_sub_layers << 3) | (s.temporal_id_nesting << 2) | 3);
    w.u8(num_arrays);                                           // numOfArrays
}

bool write_hvcc_array(ByteWriter &w, unsigned type, const std::vector<NalUnit> &units)
{
    // 0x80 sets array_completeness; e.g. the SPS array (type 33) starts with 0xA1.
    w.u8(0x80 | type); // array_completeness = 1 (all sets are in the record), NAL_unit_type
    w.u16(static_cast<uint32_t>(units.size()));
    return units.size() <= 0xFFFF && write_units(w, units);
}

} // namespace

bool build_hvcc(const ParameterSets &sets, std::vector<uint8_t> *out)
{
    if (!hevc_sets_complete(sets))
        return false;
    HevcSpsInfo sps;
    // If the first SPS cannot be parsed, the header is written from a default HevcSpsInfo instead
    // of failing, unlike build_avcc.
    if (!sets.sps.empty() && !parse_hevc_sps(sets.sps[0].data, sets.sps[0].size, &sps))
        sps = HevcSpsInfo{};
    const std::vector<NalUnit> *arrays[] = {&sets.vps, &sets.sps, &sets.pps};
    const unsigned types[] = {32, 33, 34};
    unsigned count = 0;
    // Only non-empty kinds are counted, matching the arrays written below in VPS, SPS, PPS order;
    // once hevc_sets_complete passes, this is 3.
    for (const auto *a : arrays)
        count += a->empty() ? 0 : 1;
    ByteWriter w;
    write_hvcc_header(w, sps, count);
    for (size_t i = 0; i < 3; ++i) {
        if (!arrays[i]->empty() && !write_hvcc_array(w, types[i], *arrays[i]))
            return false;
    }
    return finish(w, kMaxHvccSize, out);
}

} // namespace skorel::mp4
