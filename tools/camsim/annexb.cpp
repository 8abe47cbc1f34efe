// Annex-B access unit splitting from NAL unit types and first-slice flags.
#include "annexb.h"

namespace camsim {

namespace {

struct Nal {
    size_t start = 0;   // first byte of its start code (the zero_byte included)
    size_t payload = 0; // first byte of the NAL header
};

// Finds every 00 00 01 start code; a zero right before it belongs to it
// (the 4-byte form), so it stays out of the previous unit.
std::vector<Nal> find_nals(const uint8_t* d, size_t size)
{
    std::vector<Nal> nals;
    size_t i = 0;
    while (i + 3 <= size) {
        if (d[i + 2] > 1) {
            i += 3;
            continue;
        }
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            const size_t start = (i > 0 && d[i - 1] == 0) ? i - 1 : i;
            nals.push_back(Nal{start, i + 3});
            i += 3;
        } else {
            ++i;
        }
    }
    return nals;
}

enum class Kind { Delimiter, Prefix, Slice, Other };

struct NalInfo {
    Kind kind = Kind::Other;
    bool first_slice = false; // the slice starts a picture
    bool key = false;
};

// `avail` bytes of the NAL are readable from `p`.
NalInfo classify(const uint8_t* p, size_t avail, VideoCodec codec)
{
    NalInfo n;
    if (codec == VideoCodec::H264) {
        if (avail < 1)
            return n;
        const unsigned type = p[0] & 0x1F;
        if (type >= 1 && type <= 5) {
            n.kind = Kind::Slice;
            // first_mb_in_slice is ue(v): value 0 is the single bit 1.
            n.first_slice = avail >= 2 && (p[1] & 0x80) != 0;
            n.key = type == 5;
        } else if (type == 9) {
            n.kind = Kind::Delimiter;
        } else if ((type >= 6 && type <= 8) || (type >= 14 && type <= 18)) {
            n.kind = Kind::Prefix;
        }
        return n;
    }
    if (avail < 2)
        return n;
    const unsigned type = (p[0] >> 1) & 0x3F;
    if (type <= 31) {
        n.kind = Kind::Slice;
        n.first_slice = avail >= 3 && (p[2] & 0x80) != 0; // first_slice_segment_in_pic_flag
        n.key = type >= 16 && type <= 23;
    } else if (type == 35) {
        n.kind = Kind::Delimiter;
    } else if ((type >= 32 && type <= 34) || type == 39 || (type >= 41 && type <= 44) ||
               (type >= 48 && type <= 55)) {
        n.kind = Kind::Prefix;
    }
    return n;
}

} // namespace

std::vector<AccessUnit> split_access_units(const uint8_t* data, size_t size, VideoCodec codec)
{
    std::vector<AccessUnit> units;
    const std::vector<Nal> nals = find_nals(data, size);
    if (nals.empty())
        return units;

    AccessUnit current{nals[0].start, 0, false};
    bool has_slice = false;  // the current unit already holds a picture's slice
    bool has_prefix = false; // ... or only things that go before a picture
    auto close_at = [&](size_t end) {
        current.size = end - current.offset;
        if (current.size > 0)
            units.push_back(current);
        current = AccessUnit{end, 0, false};
        has_slice = false;
        has_prefix = false;
    };
    for (size_t i = 0; i < nals.size(); ++i) {
        const size_t end = i + 1 < nals.size() ? nals[i + 1].start : size;
        const NalInfo n = classify(data + nals[i].payload, end - nals[i].payload, codec);
        const bool starts_unit = (n.kind == Kind::Delimiter && (has_slice || has_prefix)) ||
                                 (n.kind == Kind::Prefix && has_slice) ||
                                 (n.kind == Kind::Slice && n.first_slice && has_slice);
        if (starts_unit)
            close_at(nals[i].start);
        if (n.kind == Kind::Slice)
            has_slice = true;
        else if (n.kind == Kind::Prefix || n.kind == Kind::Delimiter)
            has_prefix = true;
        current.key = current.key || n.key;
    }
    close_at(size);
    return units;
}

} // namespace camsim
