// mp4_boxes.cpp: one function per box of the moov tree (ISO/IEC 14496-12); the call
// nesting in write_moov/write_trak mirrors the box tree.
#include "mp4_boxes.h"

#include <limits>

#include "mp4_sample_table.h"
#include "mp4_stbl.h"

namespace skorel::mp4 {
namespace {

constexpr uint32_t kFixedOne = 0x00010000; // 1.0 in 16.16

// Decides whether the edit list must use version 1, with 64-bit fields.
bool fits32(uint64_t v) { return v <= std::numeric_limits<uint32_t>::max(); }

void write_matrix(ByteWriter &w)
{
    // unity matrix {1,0,0, 0,1,0, 0,0,1} in 16.16 / 2.30
    const uint32_t m[9] = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, 0x40000000};
    for (uint32_t v : m)
        w.u32(v);
}

// The durations here are in the movie timescale. For fragmented files, write_moov passes 0.
void write_mvhd(ByteWriter &w, const Movie &m, uint64_t duration)
{
    size_t box = w.begin_full_box("mvhd", 0, 0);
    w.u32(static_cast<uint32_t>(m.creation_time));     // creation_time
    w.u32(static_cast<uint32_t>(m.modification_time)); // modification_time
    w.u32(m.timescale);                                // timescale
    w.u32(static_cast<uint32_t>(duration));            // duration
    w.u32(kFixedOne);                                  // rate 1.0
    w.u16(0x0100);                                     // volume 1.0
    w.zeros(10);                                       // reserved
    write_matrix(w);
    w.zeros(24);                                       // pre_defined
    w.u32(m.next_track_id);                            // next_track_ID
    w.end_box(box);
}

void write_tkhd(ByteWriter &w, const Track &t, uint64_t duration)
{
    size_t box = w.begin_full_box("tkhd", 0, 3); // track_enabled | track_in_movie
    w.u32(static_cast<uint32_t>(t.creation_time));     // creation_time
    w.u32(static_cast<uint32_t>(t.modification_time)); // modification_time
    w.u32(t.track_id);                                 // track_ID
    w.u32(0);                                          // reserved
    w.u32(static_cast<uint32_t>(duration));            // duration
    w.zeros(8);                                        // reserved
    w.u16(0);                                          // layer
    w.u16(0);                                          // alternate_group
    // Only sound tracks get a non-zero volume, 1.0 in 8.8 fixed point.
    w.u16(t.video ? 0 : 0x0100);                       // volume
    w.u16(0);                                          // reserved
    write_matrix(w);
    // Moves the pixel count into the integer half of 16.16. For example, 1920 becomes 0x07800000.
    w.u32(static_cast<uint32_t>(t.width) << 16);       // width 16.16
    w.u32(static_cast<uint32_t>(t.height) << 16);      // height 16.16
    w.end_box(box);
}

// The width must match the version written in the elst header. With 32-bit fields, media_time -1
// is cast to 0xFFFFFFFF, which keeps its all-ones meaning.
void write_edit(ByteWriter &w, bool wide, uint64_t duration, int64_t media_time)
{
    if (wide) {
        w.u64(duration);                          // segment_duration
        w.u64(static_cast<uint64_t>(media_time)); // media_time (-1: empty edit)
    } else {
        w.u32(static_cast<uint32_t>(duration));
        w.u32(static_cast<uint32_t>(media_time));
    }
    w.u16(1); // media_rate_integer
    w.u16(0); // media_rate_fraction
}

// A track that starts after the file's time origin begins with an empty edit of that
// length, so its first sample plays at its place beside the other track.
void write_elst(ByteWriter &w, uint64_t delay, uint64_t duration)
{
    // One value that is too large makes both entries wide. For example, delay 0 with duration
    // 5000000000 gives version 1.
    bool wide = !fits32(duration) || !fits32(delay);
    size_t box = w.begin_full_box("elst", wide ? 1 : 0, 0);
    // A delayed track gets two edits: first an empty edit, then the media from time 0. For
    // example, a 500-unit delay writes (500, -1) followed by (duration, 0).
    w.u32(delay > 0 ? 2 : 1); // entry_count
    if (delay > 0)
        write_edit(w, wide, delay, -1);
    write_edit(w, wide, duration, 0);
    w.end_box(box);
}

void write_edts(ByteWriter &w, uint64_t delay, uint64_t duration)
{
    size_t box = w.begin_box("edts");
        write_elst(w, delay, duration);
    w.end_box(box);
}

// The duration here is in the track's own timescale, unlike tkhd and elst, which use the movie's.
void write_mdhd(ByteWriter &w, const Track &t, uint64_t duration)
{
    size_t box = w.begin_full_box("mdhd", 0, 0);
    w.u32(static_cast<uint32_t>(t.creation_time));     // creation_time
    w.u32(static_cast<uint32_t>(t.modification_time)); // modification_time
    w.u32(t.timescale);                                // timescale
    w.u32(static_cast<uint32_t>(duration));            // duration
    // language "und", three 5-bit letters offset by 0x60
    w.u16((('u' - 0x60) << 10) | (('n' - 0x60) << 5) | ('d' - 0x60));
    w.u16(0); // pre_defined
    w.end_box(box);
}

void write_hdlr(ByteWriter &w, const Track &t)
{
    const char *name = t.video ? "VideoHandler" : "SoundHandler";
    size_t box = w.begin_full_box("hdlr", 0, 0);
    w.u32(0);                            // pre_defined
    w.fourcc(t.video ? "vide" : "soun"); // handler_type
    w.zeros(12);                         // reserved
    // Both names are 12 characters long, so 13 bytes includes the terminating zero.
    w.bytes(reinterpret_cast<const uint8_t *>(name), 13); // name with its terminating zero
    w.end_box(box);
}

void write_vmhd(ByteWriter &w)
{
    size_t box = w.begin_full_box("vmhd", 0, 1);
    w.zeros(8); // graphicsmode, opcolor
    w.end_box(box);
}

void write_smhd(ByteWriter &w)
{
    size_t box = w.begin_full_box("smhd", 0, 0);
    w.u16(0); // balance
    w.u16(0); // reserved
    w.end_box(box);
}

void write_url(ByteWriter &w)
{
    size_t box = w.begin_full_box("url ", 0, 1); // media data is in this file
    w.end_box(box);
}

void write_dref(ByteWriter &w)
{
    size_t box = w.begin_full_box("dref", 0, 0);
    w.u32(1); // entry_count
        write_url(w);
    w.end_box(box);
}

void write_dinf(ByteWriter &w)
{
    size_t box = w.begin_box("dinf");
        write_dref(w);
    w.end_box(box);
}

void write_minf(ByteWriter &w, const Track &t)
{
    // Video tracks take vmhd and all other tracks take smhd. The data reference and the sample
    // table follow in that order inside minf.
    size_t box = w.begin_box("minf");
        if (t.video)
            write_vmhd(w);
        else
            write_smhd(w);
        write_dinf(w);
        write_stbl(w, t);
    w.end_box(box);
}

void write_mdia(ByteWriter &w, const Track &t)
{
    size_t box = w.begin_box("mdia");
        write_mdhd(w, t, track_duration(t));
        write_hdlr(w, t);
        write_minf(w, t);
    w.end_box(box);
}

// Multiplies before dividing to keep precision. For example, 250 ms at timescale 90000 gives
// 22500.
uint64_t delay_movie_units(const Track &t, const Movie &m)
{
    return static_cast<uint64_t>(t.delay_ms) * m.timescale / 1000;
}

void write_trak(ByteWriter &w, const Track &t, const Movie &m)
{
    // Both values are in the movie timescale. The delay is dropped for fragmented files, matching
    // the skipped edit list.
    uint64_t media = track_movie_duration(t, m);
    uint64_t delay = m.fragmented ? 0 : delay_movie_units(t, m);
    size_t box = w.begin_box("trak");
        // The header duration covers the empty edit plus the media, which equals the total of the
        // elst entries.
        write_tkhd(w, t, m.fragmented ? 0 : delay + media);
        // Fragments carry their own decoding times (tfdt): no edit list there.
        if (!m.fragmented)
            write_edts(w, delay, media);
        write_mdia(w, t);
    w.end_box(box);
}

void write_trex(ByteWriter &w, const Track &t)
{
    size_t box = w.begin_full_box("trex", 0, 0);
    w.u32(t.track_id); // track_ID
    // All other defaults are zero.
    w.u32(1);          // default_sample_description_index
    w.u32(0);          // default_sample_duration
    w.u32(0);          // default_sample_size
    w.u32(0);          // default_sample_flags
    w.end_box(box);
}

void write_mvex(ByteWriter &w, const std::vector<const Track *> &tracks)
{
    size_t box = w.begin_box("mvex");
        for (const Track *t : tracks)
            write_trex(w, *t);
    w.end_box(box);
}

} // namespace

// Converts from the track timescale to the movie timescale, multiplying first. For example, 900000
// units at 90000 in a movie at 1000 gives 10000.
uint64_t track_movie_duration(const Track &t, const Movie &movie)
{
    return track_duration(t) * movie.timescale / t.timescale;
}

void write_moov(ByteWriter &w, const Movie &movie, const std::vector<const Track *> &tracks)
{
    // The movie lasts as long as its longest track including that track's delay. For example,
    // video at 10000 and audio at 9800 plus a 300 delay give 10100.
    uint64_t duration = 0;
    for (const Track *t : tracks) {
        uint64_t d = track_movie_duration(*t, movie) + delay_movie_units(*t, movie);
        duration = d > duration ? d : duration;
    }
    size_t box = w.begin_box("moov");
        write_mvhd(w, movie, movie.fragmented ? 0 : duration);
        for (const Track *t : tracks)
            write_trak(w, *t, movie);
        // mvex is written only for fragmented files, after every trak, with one trex per track in
        // the same order.
        if (movie.fragmented)
            write_mvex(w, tracks);
    w.end_box(box);
}

} // namespace skorel::mp4
