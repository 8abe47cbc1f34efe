// mp4_writer.cpp: creating and closing a recording: the file head (ftyp, free, mdat
// header), the mdat size fix-up and the index at the end.
#include "mp4_writer.h"

#include <ctime>
#include <new>

#include "skorel_log.h"

namespace skorel::mp4 {
namespace {

constexpr uint64_t kSecondsFrom1904To1970 = 2082844800;
constexpr size_t kFileBufferSize = 1 << 20;
constexpr uint64_t kFreePos = 32;
constexpr uint64_t kMdatPos = 40;

bool video_param_valid(const skorel_mp4_video_param_t *p)
{
    return p && (p->codec == SKOREL_MP4_VIDEO_H264 || p->codec == SKOREL_MP4_VIDEO_H265) &&
           p->width > 0 && p->height > 0 && p->width <= 0xFFFF && p->height <= 0xFFFF;
}

bool audio_param_valid(const skorel_mp4_audio_param_t *p)
{
    return p && (p->codec == SKOREL_MP4_AUDIO_ALAW || p->codec == SKOREL_MP4_AUDIO_ULAW) &&
           p->sample_rate > 0 && p->bits_per_sample > 0 && p->bits_per_sample <= 0xFFFF &&
           p->channels > 0 && p->channels <= 0xFFFF;
}

void write_raw(skorel_mp4_writer *w, const uint8_t *data, size_t size)
{
    if (w->status != 0)
        return;
    if (size > 0 && std::fwrite(data, 1, size, w->file) != size) {
        w->status = SKOREL_MP4_FAILED;
        skorel_log_plain("mp4 %p write failed\n", static_cast<void *>(w));
    }
}

void write_at(skorel_mp4_writer *w, uint64_t pos, const ByteWriter &b)
{
    if (w->status == 0 && fseeko(w->file, static_cast<off_t>(pos), SEEK_SET) != 0)
        w->status = SKOREL_MP4_FAILED;
    write_raw(w, b.data(), b.size());
}

void write_file_head(skorel_mp4_writer *w)
{
    ByteWriter b;
    size_t ftyp = b.begin_box("ftyp");
    b.fourcc("isom"); // major_brand
    b.u32(512);       // minor_version
    b.fourcc("isom"); // compatible_brands
    b.fourcc("iso2");
    b.fourcc("avc1");
    b.fourcc("mp41");
    b.end_box(ftyp);
    size_t free_box = b.begin_box("free"); // room for a 64-bit mdat size
    b.end_box(free_box);
    b.u32(0); // mdat size, fixed when the file is closed
    b.fourcc("mdat");
    w->mdat_pos = kMdatPos;
    write_raw(w, b.data(), b.size());
}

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
    write_at(w, media_position(w), b);
}

} // namespace

void append_media(skorel_mp4_writer *w, const uint8_t *data, size_t size)
{
    write_raw(w, data, size);
    if (w->status == 0)
        w->media_bytes += size;
}

uint64_t media_position(const skorel_mp4_writer *w)
{
    return w->mdat_pos + 8 + w->media_bytes;
}

void register_track(skorel_mp4_writer *w, Track *t)
{
    t->track_id = w->movie.next_track_id++;
    t->creation_time = w->movie.creation_time;
    t->modification_time = w->movie.modification_time;
    w->creation_order.push_back(t);
}

} // namespace skorel::mp4

using namespace skorel::mp4;

extern "C" skorel_mp4_writer_t *skorel_create_mp4_file(const char *path,
                                                       const skorel_mp4_video_param_t *video,
                                                       const skorel_mp4_audio_param_t *audio)
{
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
    if (!has_video && !has_audio)
        return nullptr;
    auto *w = new (std::nothrow) skorel_mp4_writer;
    if (!w) {
        skorel_log_plain("mp4 writer malloc failed\n");
        return nullptr;
    }
    w->file = std::fopen(path, "w+b");
    if (!w->file) {
        skorel_log_plain("create mp4 file %s failed\n", path);
        delete w;
        return nullptr;
    }
    // A large stdio buffer turns the many small length prefixes into few system calls.
    w->file_buffer.reset(new (std::nothrow) char[kFileBufferSize]);
    if (!w->file_buffer) {
        skorel_log_plain("create mp4 writer failed\n");
        std::fclose(w->file);
        delete w;
        return nullptr;
    }
    std::setvbuf(w->file, w->file_buffer.get(), _IOFBF, kFileBufferSize);
    w->has_video = has_video;
    w->has_audio = has_audio;
    if (has_video)
        w->video_param = *video;
    if (has_audio)
        w->audio_param = *audio;
    uint64_t now = static_cast<uint64_t>(std::time(nullptr)) + kSecondsFrom1904To1970;
    w->movie.creation_time = w->movie.modification_time = now;
    write_file_head(w);
    return w;
}

extern "C" void skorel_close_mp4_file(skorel_mp4_writer_t *w)
{
    if (!w)
        return;
    try {
        fix_mdat_size(w);
        write_index(w);
    } catch (const std::bad_alloc &) {
        skorel_log_plain("mp4 %p index out of memory\n", static_cast<void *>(w));
    }
    std::fclose(w->file); // before the buffer it uses is freed
    delete w;
}
