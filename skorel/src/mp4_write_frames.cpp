// mp4_write_frames.cpp: appending video access units and audio blocks; the first usable
// frame of each kind creates its track.
#include <cstring>
#include <new>

#include "annexb.h"
#include "mp4_decoder_config.h"
#include "skorel_log.h"
#include "mp4_writer.h"

namespace skorel::mp4 {
namespace {

// Creates the video track from a key frame's units; -2 when its parameter sets are not
// enough yet, -1 when the record cannot be built.
int create_video_track(skorel_mp4_writer *w, const std::vector<NalUnit> &units, int64_t time_ms)
{
    bool hevc = w->video_param.codec == SKOREL_MP4_VIDEO_H265;
    ParameterSets sets = hevc ? collect_hevc_parameter_sets(units) : collect_avc_parameter_sets(units);
    if (!(hevc ? hevc_sets_complete(sets) : avc_sets_complete(sets)))
        return SKOREL_MP4_NOT_READY;
    auto t = std::make_unique<Track>();
    bool built = hevc ? build_hvcc(sets, &t->config) : build_avcc(sets, &t->config);
    if (!built) {
        skorel_log_plain("mp4 %p add video track failed\n", static_cast<void *>(w));
        w->video_failed = true;
        return SKOREL_MP4_FAILED;
    }
    t->video = true;
    std::memcpy(t->sample_type, hevc ? "hvc1" : "avc1", 5);
    std::memcpy(t->config_type, hevc ? "hvcC" : "avcC", 5);
    t->width = static_cast<uint16_t>(w->video_param.width);
    t->height = static_cast<uint16_t>(w->video_param.height);
    t->origin_ms = time_ms;
    register_track(w, t.get());
    w->video = std::move(t);
    return SKOREL_MP4_OK;
}

// Writes each unit behind its 4-byte length; returns the bytes written.
uint64_t write_length_prefixed(skorel_mp4_writer *w, const std::vector<NalUnit> &units)
{
    uint64_t written = 0;
    for (const NalUnit &u : units) {
        uint8_t len[4];
        put_be32(len, static_cast<uint32_t>(u.size));
        append_media(w, len, 4);
        append_media(w, u.data, u.size);
        written += 4 + u.size;
    }
    return written;
}

int write_video(skorel_mp4_writer *w, const uint8_t *data, uint32_t length, int64_t time_ms,
                bool key)
{
    std::vector<NalUnit> units;
    if (key) {
        units = split_annexb(data, length);
    } else {
        if (length < 4)
            return SKOREL_MP4_FAILED;
        // A camera delivers a non-key frame as one NAL unit behind a 4-byte start code.
        units.push_back(NalUnit{data + 4, length - 4u});
    }
    if (!w->video) {
        if (!key)
            return SKOREL_MP4_NOT_READY;
        int rc = create_video_track(w, units, time_ms);
        if (rc != SKOREL_MP4_OK)
            return rc;
    }
    Sample s{media_position(w), 0, key, time_ms - w->video->origin_ms};
    uint64_t size = write_length_prefixed(w, units);
    s.size = static_cast<uint32_t>(size);
    w->video->add_sample(s);
    return w->status;
}

int create_audio_track(skorel_mp4_writer *w, int64_t time_ms)
{
    auto t = std::make_unique<Track>();
    bool alaw = w->audio_param.codec == SKOREL_MP4_AUDIO_ALAW;
    std::memcpy(t->sample_type, alaw ? "alaw" : "ulaw", 5);
    t->channels = static_cast<uint16_t>(w->audio_param.channels);
    t->sample_bits = static_cast<uint16_t>(w->audio_param.bits_per_sample);
    t->sample_rate = static_cast<uint32_t>(w->audio_param.sample_rate);
    t->origin_ms = time_ms;
    register_track(w, t.get());
    w->audio = std::move(t);
    return SKOREL_MP4_OK;
}

int write_audio(skorel_mp4_writer *w, const uint8_t *data, uint32_t length, int64_t time_ms)
{
    if (!w->audio)
        create_audio_track(w, time_ms);
    Sample s{media_position(w), length, true, time_ms - w->audio->origin_ms};
    append_media(w, data, length);
    w->audio->add_sample(s);
    return w->status;
}

} // namespace
} // namespace skorel::mp4

using namespace skorel::mp4;

extern "C" int skorel_write_mp4_video(skorel_mp4_writer_t *w, const uint8_t *data,
                                      uint32_t length, int64_t time_ms, int key_frame)
{
    if (!w || !w->has_video || w->video_failed || !data || length == 0)
        return SKOREL_MP4_FAILED;
    if (w->status != 0)
        return w->status;
    try {
        return write_video(w, data, length, time_ms, key_frame != 0);
    } catch (const std::bad_alloc &) {
        return SKOREL_MP4_NO_MEMORY;
    }
}

extern "C" int skorel_write_mp4_audio(skorel_mp4_writer_t *w, const uint8_t *data,
                                      uint32_t length, int64_t time_ms)
{
    if (!w || !w->has_audio || w->audio_failed || !data || length == 0)
        return SKOREL_MP4_FAILED;
    if (w->status != 0)
        return w->status;
    try {
        return write_audio(w, data, length, time_ms);
    } catch (const std::bad_alloc &) {
        return SKOREL_MP4_NO_MEMORY;
    }
}
