// mp4_fragment.cpp: moof/traf/trun boxes of a fragmented recording.
#include "mp4_fragment.h"

namespace skorel::mp4 {
namespace {

// tfhd flag: data offsets count from the first byte of the enclosing moof.
constexpr uint32_t kTfhdDefaultBaseIsMoof = 0x020000;
// trun flags: data_offset present, plus duration, size and flags for each sample, so each sample
// takes 12 bytes.
constexpr uint32_t kTrunDataOffset = 0x000001;
constexpr uint32_t kTrunDuration = 0x000100;
constexpr uint32_t kTrunSize = 0x000200;
constexpr uint32_t kTrunFlags = 0x000400;
// sample_depends_on 2 (an I picture) / 1 plus sample_is_non_sync_sample.
constexpr uint32_t kSyncSampleFlags = 0x02000000;
constexpr uint32_t kOtherSampleFlags = 0x01010000;

void write_mfhd(ByteWriter &w, uint32_t sequence)
{
    size_t box = w.begin_full_box("mfhd", 0, 0);
    w.u32(sequence); // sequence_number
    w.end_box(box);
}

void write_tfhd(ByteWriter &w, const Track &t)
{
    // No default sample values are given here, so each sample's duration, size and flags come from
    // the trun.
    size_t box = w.begin_full_box("tfhd", 0, kTfhdDefaultBaseIsMoof);
    w.u32(t.track_id); // track_ID
    w.end_box(box);
}

void write_tfdt(ByteWriter &w, uint64_t base_time)
{
    // Version 1 carries a 64-bit baseMediaDecodeTime.
    size_t box = w.begin_full_box("tfdt", 1, 0);
    w.u64(base_time); // baseMediaDecodeTime
    w.end_box(box);
}

// Returns where the data_offset field sits, for patching.
size_t write_trun(ByteWriter &w, const FragmentRun &r)
{
    size_t box = w.begin_full_box("trun", 0,
                                  kTrunDataOffset | kTrunDuration | kTrunSize | kTrunFlags);
    w.u32(static_cast<uint32_t>(r.samples->size())); // sample_count
    size_t offset_pos = w.size();
    w.u32(0); // data_offset, patched once the moof's size is known
    for (size_t i = 0; i < r.samples->size(); ++i) {
        const Sample &s = (*r.samples)[i];
        w.u32(r.durations[i]); // sample_duration
        w.u32(s.size);         // sample_size
        // Audio samples are all marked sync; video uses each sample's own flag.
        bool sync = s.sync || !r.track->video;
        w.u32(sync ? kSyncSampleFlags : kOtherSampleFlags); // sample_flags
    }
    w.end_box(box);
    return offset_pos;
}

size_t write_traf(ByteWriter &w, const FragmentRun &r)
{
    size_t box = w.begin_box("traf");
        write_tfhd(w, *r.track);
        write_tfdt(w, r.base_time);
        size_t offset_pos = write_trun(w, r);
    w.end_box(box);
    return offset_pos;
}

} // namespace

void write_moof_and_mdat_header(ByteWriter &w, uint32_t sequence,
                                const std::vector<FragmentRun> &runs, uint64_t media_bytes)
{
    size_t moof = w.begin_box("moof");
        write_mfhd(w, sequence);
        std::vector<size_t> offsets;
        for (const FragmentRun &r : runs)
            offsets.push_back(write_traf(w, r));
    w.end_box(moof);
    // If the mdat size with its 8-byte header does not fit 32 bits, the 16-byte large-size header
    // is used instead (size field 1, then a 64-bit size).
    bool large = media_bytes + 8 > UINT32_MAX;
    // The first sample's offset from the moof start is the moof's length plus the mdat header;
    // e.g. a 600-byte moof with an 8-byte header gives 608.
    uint64_t data = w.size() - moof + (large ? 16 : 8);
    for (size_t i = 0; i < runs.size(); ++i) {
        w.patch_u32(offsets[i], static_cast<uint32_t>(data));
        // Each run's bytes follow the previous run's bytes in the mdat, so the next run's offset
        // adds up this run's sample sizes.
        for (const Sample &s : *runs[i].samples)
            data += s.size;
    }
    if (large) {
        w.u32(1);
        w.fourcc("mdat");
        // The 64-bit size counts the 16-byte header plus the media.
        w.u64(media_bytes + 16);
    } else {
        w.u32(static_cast<uint32_t>(media_bytes + 8));
        w.fourcc("mdat");
    }
}

} // namespace skorel::mp4
