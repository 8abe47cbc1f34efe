// mp4_stbl.cpp: sample description and sample table boxes (ISO/IEC 14496-12 8.5-8.7).
#include "mp4_stbl.h"

#include <limits>

#include "mp4_sample_table.h"

namespace skorel::mp4 {
namespace {

void write_config(ByteWriter &w, const Track &t)
{
    // The box type comes from config_type and its payload is the stored config bytes, written as
    // they are.
    size_t box = w.begin_box(t.config_type);
    w.bytes(t.config.data(), t.config.size());
    w.end_box(box);
}

void write_visual_entry(ByteWriter &w, const Track &t)
{
    // After the 8-byte header the fixed fields below total 78 bytes, then the decoder
    // configuration box is nested inside the entry.
    size_t box = w.begin_box(t.sample_type);
    w.zeros(6);           // reserved
    w.u16(1);             // data_reference_index
    w.zeros(16);          // pre_defined, reserved, pre_defined[3]
    w.u16(t.width);       // width
    w.u16(t.height);      // height
    w.u32(0x00480000);    // horizresolution 72 dpi
    w.u32(0x00480000);    // vertresolution 72 dpi
    w.u32(0);             // reserved
    w.u16(1);             // frame_count
    w.zeros(32);          // compressorname (empty)
    w.u16(0x0018);        // depth 24
    w.u16(0xFFFF);        // pre_defined -1
        write_config(w, t);
    w.end_box(box);
}

void write_audio_entry(ByteWriter &w, const Track &t)
{
    size_t box = w.begin_box(t.sample_type);
    w.zeros(6);           // reserved
    w.u16(1);             // data_reference_index
    w.zeros(8);           // reserved
    w.u16(t.channels);    // channelcount
    w.u16(t.sample_bits); // samplesize
    w.u16(0);             // pre_defined
    w.u16(0);             // reserved
    // samplerate 16.16; a rate that does not fit the integer part is written as 0
    w.u32(t.sample_rate <= 0xFFFF ? t.sample_rate << 16 : 0);
    w.end_box(box);
}

void write_stsd(ByteWriter &w, const Track &t)
{
    size_t box = w.begin_full_box("stsd", 0, 0);
    // A single sample description, so each stsc entry below refers to index 1.
    w.u32(1); // entry_count
        if (t.video)
            write_visual_entry(w, t);
        else
            write_audio_entry(w, t);
    w.end_box(box);
}

void write_stts(ByteWriter &w, const Track &t)
{
    std::vector<SttsEntry> runs = build_stts(t);
    size_t box = w.begin_full_box("stts", 0, 0);
    w.u32(static_cast<uint32_t>(runs.size())); // entry_count
    for (const SttsEntry &e : runs) {
        w.u32(e.count); // sample_count
        w.u32(e.delta); // sample_delta
    }
    w.end_box(box);
}

void write_stss(ByteWriter &w, const Track &t)
{
    size_t box = w.begin_full_box("stss", 0, 0);
    // The number of sync samples is not known until the loop ends, so the count is written as 0
    // and patched afterwards; sample numbers are 1-based.
    size_t count_pos = w.size();
    w.u32(0); // entry_count, patched below
    uint32_t count = 0;
    for (size_t i = 0; i < t.samples.size(); ++i) {
        if (t.samples[i].sync) {
            w.u32(static_cast<uint32_t>(i + 1)); // sample_number
            ++count;
        }
    }
    w.patch_u32(count_pos, count);
    w.end_box(box);
}

void write_stsc(ByteWriter &w, const std::vector<Chunk> &chunks)
{
    std::vector<StscEntry> runs = build_stsc(chunks);
    size_t box = w.begin_full_box("stsc", 0, 0);
    w.u32(static_cast<uint32_t>(runs.size())); // entry_count
    for (const StscEntry &e : runs) {
        w.u32(e.first_chunk);       // first_chunk
        w.u32(e.samples_per_chunk); // samples_per_chunk
        w.u32(1);                   // sample_description_index
    }
    w.end_box(box);
}

void write_stsz(ByteWriter &w, const Track &t)
{
    uint32_t same = 0;
    // When all samples share a size, stsz stores only that size and no list; otherwise sample_size
    // 0 announces the per-sample list, and with no samples the count is 0 too.
    bool uniform = uniform_sample_size(t.samples, &same);
    size_t box = w.begin_full_box("stsz", 0, 0);
    w.u32(uniform ? same : 0);                       // sample_size
    w.u32(static_cast<uint32_t>(t.samples.size())); // sample_count
    if (!uniform) {
        for (const Sample &s : t.samples)
            w.u32(s.size); // entry_size
    }
    w.end_box(box);
}

void write_chunk_offsets(ByteWriter &w, const std::vector<Chunk> &chunks)
{
    // Only the last chunk's offset decides the box: past UINT32_MAX every offset goes out in 64
    // bits as co64, otherwise in 32 bits as stco.
    bool wide = !chunks.empty() && chunks.back().offset > std::numeric_limits<uint32_t>::max();
    size_t box = w.begin_full_box(wide ? "co64" : "stco", 0, 0);
    w.u32(static_cast<uint32_t>(chunks.size())); // entry_count
    for (const Chunk &c : chunks) {
        if (wide)
            w.u64(c.offset); // chunk_offset
        else
            w.u32(static_cast<uint32_t>(c.offset));
    }
    w.end_box(box);
}

} // namespace

void write_stbl(ByteWriter &w, const Track &t)
{
    // The chunks are built once and shared by stsc and the offset box, so both describe the same
    // grouping of samples.
    std::vector<Chunk> chunks = build_chunks(t.samples);
    size_t box = w.begin_box("stbl");
        write_stsd(w, t);
        write_stts(w, t);
        // stss is written only for video tracks with samples; with no stss box, every sample
        // counts as sync, as it does for audio.
        if (t.video && !t.samples.empty())
            write_stss(w, t);
        write_stsc(w, chunks);
        write_stsz(w, t);
        write_chunk_offsets(w, chunks);
    w.end_box(box);
}

} // namespace skorel::mp4
