// mp4_writer.cpp: creating and closing a recording: the file head (ftyp, free, mdat
// header), the mdat size fix-up and the index at the end; for fragmented recordings the
// initial moov (with mvex) and each moof/mdat pair.
#include "mp4_writer.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "mp4_fragment.h"
#include "skorel_log.h"

namespace skorel::mp4 {
namespace {

constexpr uint64_t kSecondsFrom1904To1970 = 2082844800;
constexpr size_t kFileBufferSize = 1 << 20;
// The ftyp built by write_file_head is 32 bytes (8-byte header, major brand, minor version and
// four compatible brands), so the empty 8-byte free box starts here, the mdat header at 40 and the
// first media byte at 48.
constexpr uint64_t kFreePos = 32;
constexpr uint64_t kMdatPos = 40;

// Width and height must fit in 16 bits, because the video track keeps them as uint16_t.
bool video_param_valid(const skorel_mp4_video_param_t *p)
{
    return p && (p->codec == SKOREL_MP4_VIDEO_H264 || p->codec == SKOREL_MP4_VIDEO_H265) &&
           p->width > 0 && p->height > 0 && p->width <= 0xFFFF && p->height <= 0xFFFF;
}

// Only A-law and mu-law are accepted; bits per sample and channels must fit in 16 bits, because
// create_audio_track narrows them to uint16_t.
bool audio_param_valid(const skorel_mp4_audio_param_t *p)
{
    return p && (p->codec == SKOREL_MP4_AUDIO_ALAW || p->codec == SKOREL_MP4_AUDIO_ULAW) &&
           p->sample_rate > 0 && p->bits_per_sample > 0 && p->bits_per_sample <= 0xFFFF &&
           p->channels > 0 && p->channels <= 0xFFFF;
}

// Once status holds a failure, every later header write is skipped, and check_file records a
// failure of this append.
void write_bytes(skorel_mp4_writer *w, const ByteWriter &b)
{
    if (w->status != 0)
        return;
    w->file.append(b.data(), b.size());
    check_file(w);
}

// Overwrites bytes that are already in the file; within this file only fix_mdat_size calls it.
void write_at(skorel_mp4_writer *w, uint64_t pos, const ByteWriter &b)
{
    if (w->status != 0)
        return;
    w->file.write_at(pos, b.data(), b.size());
    check_file(w);
}

// Plain files get the ftyp, an empty free box and an mdat header whose size stays zero until
// close. Fragmented files get only the ftyp; their moov and moof/mdat pairs come later.
void write_file_head(skorel_mp4_writer *w)
{
    ByteWriter b;
    size_t ftyp = b.begin_box("ftyp");
    b.fourcc("isom"); // major_brand
    b.u32(512);       // minor_version
    b.fourcc("isom"); // compatible_brands
    b.fourcc(w->fragmented ? "iso5" : "iso2"); // iso5: fragments based on their moof
    b.fourcc("avc1");
    b.fourcc("mp41");
    b.end_box(ftyp);
    if (!w->fragmented) {
        size_t free_box = b.begin_box("free"); // room for a 64-bit mdat size
        b.end_box(free_box);
        b.u32(0); // mdat size, fixed when the file is closed
        b.fourcc("mdat");
        w->mdat_pos = kMdatPos;
    }
    write_bytes(w, b);
}

// Example: 1000 media bytes give a 32-bit size of 1008, written at offset 40. From 4 GiB on, the
// header is rewritten at offset 32 over the free box as size 1, "mdat" and a largesize of
// media_bytes+16, so the media still begins at 48.
void fix_mdat_size(skorel_mp4_writer *w)
{
    ByteWriter b;
    if (w->media_bytes + 8 <= UINT32_MAX) {
        b.u32(static_cast<uint32_t>(w->media_bytes + 8)); // size
        write_at(w, w->mdat_pos, b);
        return;
    }
    // The free box and the 8-byte header become one 16-byte header with a largesize.
    b.u32(1); // size = 1: largesize follows
    b.fourcc("mdat");
    b.u64(w->media_bytes + 16); // largesize
    write_at(w, kFreePos, b);
}

// Tracks that never got a sample are left out, and the rest keep their creation order. An index
// that cannot be built sets the failed status and nothing is written.
void write_index(skorel_mp4_writer *w)
{
    std::vector<const Track *> tracks;
    for (const Track *t : w->creation_order) {
        if (!t->samples.empty())
            tracks.push_back(t);
    }
    ByteWriter b;
    write_moov(b, w->movie, tracks);
    if (!b.ok()) {
        w->status = SKOREL_MP4_FAILED;
        return;
    }
    write_bytes(w, b);
}

// Durations of a fragment's samples: to the next sample, the last one to next_ms when
// known, else its own estimate.
std::vector<uint32_t> fragment_durations(const Track &t, int64_t next_ms)
{
    const std::vector<Sample> &s = t.frag_samples;
    std::vector<uint32_t> d(s.size());
    // Example: times 0, 40 and 90 give 40 and 50. Equal or falling times give 1, so every duration
    // stays positive.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        int64_t delta = s[i + 1].time - s[i].time;
        d[i] = delta < 1 ? 1 : delta > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(delta);
    }
    if (!s.empty()) {
        // With next_ms 130 after a last time of 90, the last sample gets 40. Audio always takes
        // the track's estimate, and so does video when next_ms is -1 or not after the last time.
        // The estimate is given the previous duration, or 0 for a lone sample.
        int64_t delta = next_ms > s.back().time ? next_ms - s.back().time : 0;
        if (delta <= 0 || !t.video)
            delta = t.last_duration(s.back(), s.size() >= 2 ? d[s.size() - 2] : 0);
        d.back() = delta > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(delta);
    }
    return d;
}

} // namespace

// status changes only while it is 0, so the first failure's code is kept, together with the errno
// text of the file.
void check_file(skorel_mp4_writer *w)
{
    if (w->status == 0 && w->file.failed()) {
        w->status = SKOREL_MP4_FAILED;
        skorel_log_plain("mp4 %p write failed: %s\n", static_cast<void *>(w),
                         std::strerror(w->file.errno_value()));
    }
}

// media_bytes grows only after a successful append, so media_position and the final mdat size
// count only stored bytes.
void append_media(skorel_mp4_writer *w, const uint8_t *data, size_t size)
{
    if (w->status != 0)
        return;
    w->file.append(data, size);
    check_file(w);
    if (w->status == 0)
        w->media_bytes += size;
}

// Example: mdat_pos 40 plus the 8-byte header puts the first sample at 48.
uint64_t media_position(const skorel_mp4_writer *w)
{
    return w->mdat_pos + 8 + w->media_bytes;
}

// IDs follow creation order from the movie's counter, and each track takes the movie's creation
// and modification times.
void register_track(skorel_mp4_writer *w, Track *t)
{
    t->track_id = w->movie.next_track_id++;
    t->creation_time = w->movie.creation_time;
    t->modification_time = w->movie.modification_time;
    w->creation_order.push_back(t);
}

// Audio needs no parameter sets, so the track is built at once; it starts only when start_track
// sees its first sample.
void create_audio_track(skorel_mp4_writer *w)
{
    auto t = std::make_unique<Track>();
    bool alaw = w->audio_param.codec == SKOREL_MP4_AUDIO_ALAW;
    std::memcpy(t->sample_type, alaw ? "alaw" : "ulaw", 5);
    t->channels = static_cast<uint16_t>(w->audio_param.channels);
    t->sample_bits = static_cast<uint16_t>(w->audio_param.bits_per_sample);
    t->sample_rate = static_cast<uint32_t>(w->audio_param.sample_rate);
    register_track(w, t.get());
    w->audio = std::move(t);
}

// Example: video sets the origin at 1000; audio first stamped 1250 gets a delay of 250, while
// audio stamped 900 gets 0.
void start_track(skorel_mp4_writer *w, Track *t, int64_t first_ms)
{
    t->started = true;
    if (!w->origin_set) {
        w->origin_set = true;
        w->origin_ms = first_ms;
    }
    t->first_ms = first_ms;
    // A stamp before the file's origin (the other track's clock ran behind) starts at it.
    t->delay_ms = first_ms > w->origin_ms ? first_ms - w->origin_ms : 0;
}

// Later calls return at once, so write_video, write_audio and close may each call it.
void write_fragmented_moov(skorel_mp4_writer *w)
{
    if (w->moov_written)
        return;
    // Every configured track is described now: none can be added after the moov.
    if (w->has_audio && !w->audio)
        create_audio_track(w);
    ByteWriter b;
    write_moov(b, w->movie, w->creation_order);
    if (!b.ok()) {
        w->status = SKOREL_MP4_FAILED;
        return;
    }
    write_bytes(w, b);
    // The moov reaches the kernel before any fragment follows it.
    w->file.flush();
    check_file(w);
    w->moov_written = true;
}

void flush_fragment(skorel_mp4_writer *w, int64_t next_video_ms)
{
    // Before the moov exists nothing is flushed and samples stay gathered; this is how audio waits
    // for the video track.
    if (!w->moov_written)
        return;
    std::vector<FragmentRun> runs;
    uint64_t media = 0;
    for (const Track *t : w->creation_order) {
        if (t->frag_samples.empty())
            continue;
        // Only video runs receive next_video_ms; audio passes -1. The base time is the delay plus
        // the first sample time, which places a later-starting track on the shared timeline.
        FragmentRun r{t, &t->frag_samples, fragment_durations(*t, t->video ? next_video_ms : -1),
                      static_cast<uint64_t>(t->delay_ms + t->frag_samples.front().time)};
        runs.push_back(std::move(r));
        media += t->frag_data.size();
    }
    // The audio-only fragment clock restarts even when nothing was gathered.
    w->fragment_start_ms = -1;
    if (runs.empty())
        return;
    ByteWriter b;
    // Sequence numbers start at 1 and rise by one for each fragment written.
    write_moof_and_mdat_header(b, ++w->fragment_sequence, runs, media);
    write_bytes(w, b);
    // Payloads follow in run order, the order the moof describes. Buffers are cleared even after a
    // failure, so they stop growing.
    for (const FragmentRun &r : runs) {
        auto *t = const_cast<Track *>(r.track);
        if (w->status == 0)
            w->file.append(t->frag_data.data(), t->frag_data.size());
        t->frag_samples.clear();
        t->frag_data.clear();
    }
    // A whole fragment reaches the kernel at once: a killed process leaves it readable.
    w->file.flush();
    check_file(w);
}

} // namespace skorel::mp4

using namespace skorel::mp4;

extern "C" skorel_mp4_writer_t *skorel_create_mp4_file_ex(const char *path,
                                                          const skorel_mp4_video_param_t *video,
                                                          const skorel_mp4_audio_param_t *audio,
                                                          uint32_t flags)
{
    // An empty or null path is refused before anything is allocated.
    if (!path || !*path) {
        skorel_log_plain("filename is invalid\n");
        return nullptr;
    }
    bool has_video = video_param_valid(video);
    bool has_audio = audio_param_valid(audio);
    if (!has_video)
        skorel_log_plain("video param is invalid\n");
    if (!has_audio)
        skorel_log_plain("audio param is invalid\n");
    // Either stream may be absent, but not both; each invalid one is logged.
    if (!has_video && !has_audio)
        return nullptr;
    // With nothrow, a failed allocation returns null instead of throwing across the C interface.
    auto *w = new (std::nothrow) skorel_mp4_writer;
    if (!w) {
        skorel_log_plain("mp4 writer malloc failed\n");
        return nullptr;
    }
    // Our own buffer turns the many small length prefixes into few system calls.
    if (!w->file.open(path, kFileBufferSize)) {
        skorel_log_plain("create mp4 file %s failed: %s\n", path,
                         std::strerror(w->file.errno_value()));
        delete w;
        return nullptr;
    }
    // Set before write_file_head, which chooses the head from fragmented.
    w->fragmented = (flags & SKOREL_MP4_FRAGMENTED) != 0;
    w->movie.fragmented = w->fragmented;
    w->has_video = has_video;
    w->has_audio = has_audio;
    if (has_video)
        w->video_param = *video;
    if (has_audio)
        w->audio_param = *audio;
    // MP4 counts seconds from 1904, hence the offset added to the Unix time.
    uint64_t now = static_cast<uint64_t>(std::time(nullptr)) + kSecondsFrom1904To1970;
    w->movie.creation_time = w->movie.modification_time = now;
    // A failed head write stays in status and the handle is still returned; later writes return
    // that status.
    write_file_head(w);
    return w;
}

extern "C" skorel_mp4_writer_t *skorel_create_mp4_file(const char *path,
                                                       const skorel_mp4_video_param_t *video,
                                                       const skorel_mp4_audio_param_t *audio)
{
    return skorel_create_mp4_file_ex(path, video, audio, 0);
}

extern "C" int skorel_mp4_file_error(const skorel_mp4_writer_t *w)
{
    // A null handle gives 0; otherwise the file's recorded errno is returned.
    return w ? w->file.errno_value() : 0;
}

// The handle is freed on every path past the null check, so w must not be used after this call.
extern "C" int skorel_close_mp4_file(skorel_mp4_writer_t *w)
{
    if (!w)
        return SKOREL_MP4_FAILED;
    try {
        // A fragmented file ends with its last fragment (-1: the last video sample uses its
        // estimate); a plain file gets its mdat size and then the index.
        if (w->fragmented) {
            write_fragmented_moov(w); // a recording whose video never came
            flush_fragment(w, -1);
        } else {
            fix_mdat_size(w);
            write_index(w);
        }
    } catch (const std::bad_alloc &) {
        skorel_log_plain("mp4 %p index out of memory\n", static_cast<void *>(w));
        if (w->status == 0)
            w->status = SKOREL_MP4_NO_MEMORY;
    }
    // Closing can fail while it empties the buffer, and check_file catches that.
    w->file.close();
    check_file(w);
    // Status and errno are read before delete frees w.
    int status = w->status;
    int err = w->file.errno_value();
    if (status != 0)
        skorel_log_plain("mp4 %p closed with failure %d\n", static_cast<void *>(w), status);
    delete w;
    // errno is set last, after the log line and delete, so neither can change it.
    if (status != 0 && err != 0)
        errno = err; // the first file failure, for the caller's message
    return status;
}
