// mp4_write_frames.cpp: appending video access units and audio blocks; the first usable
// frame of each kind creates its track.
#include <cstring>
#include <new>

#include "annexb.h"
#include "mp4_decoder_config.h"
#include "mp4_writer.h"
#include "skorel_log.h"

namespace skorel::mp4 {
namespace {

// Audio gathered in a fragmented file before its moov can be written (the video track does
// not exist yet) is bounded: beyond this, audio blocks are refused as "not yet".
constexpr size_t kMaxAudioBeforeMoov = 4u << 20;
// Audio-only fragments span one second.
constexpr int64_t kAudioFragmentMs = 1000;
// Distinct parameter sets remembered while waiting for the track.
constexpr size_t kMaxPendingSets = 64;

bool is_parameter_set(const NalUnit &u, bool hevc)
{
    if (hevc) {
        unsigned type = (u.data[0] >> 1) & 0x3Fu;
        return u.size >= 2 && type >= 32 && type <= 34;
    }
    unsigned type = u.data[0] & 0x1Fu;
    return type == 7 || type == 8;
}

// Keeps copies of the parameter sets of a frame seen before the track exists, so that
// sets split over several frames (a VPS in one, SPS and PPS in the next) still count.
void remember_sets(skorel_mp4_writer *w, const std::vector<NalUnit> &units, bool hevc)
{
    for (const NalUnit &u : units) {
        if (!is_parameter_set(u, hevc))
            continue;
        std::vector<uint8_t> bytes(u.data, u.data + u.size);
        bool known = false;
        for (const auto &s : w->pending_sets)
            known = known || s == bytes;
        if (!known && w->pending_sets.size() < kMaxPendingSets)
            w->pending_sets.push_back(std::move(bytes));
    }
}

// Creates the video track from the parameter sets seen so far; -2 when they are not all
// there yet (H.264: SPS and PPS; H.265: VPS, SPS and PPS), -1 when the record cannot be
// built.
int create_video_track(skorel_mp4_writer *w, int64_t time_ms)
{
    bool hevc = w->video_param.codec == SKOREL_MP4_VIDEO_H265;
    std::vector<NalUnit> units;
    for (const auto &s : w->pending_sets)
        units.push_back(NalUnit{s.data(), s.size()});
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
    register_track(w, t.get());
    start_track(w, t.get(), time_ms);
    w->video = std::move(t);
    w->pending_sets.clear();
    w->pending_sets.shrink_to_fit();
    return SKOREL_MP4_OK;
}

// Stores one sample: plain files write it now, fragmented ones gather it.
void store_sample(skorel_mp4_writer *w, Track *t, const std::vector<NalUnit> *units,
                  const uint8_t *data, uint32_t length, int64_t time, bool sync)
{
    Sample s{0, 0, sync, time};
    if (w->fragmented) {
        s.offset = t->frag_data.size();
        if (units) {
            for (const NalUnit &u : *units) {
                uint8_t len[4];
                put_be32(len, static_cast<uint32_t>(u.size));
                t->frag_data.insert(t->frag_data.end(), len, len + 4);
                t->frag_data.insert(t->frag_data.end(), u.data, u.data + u.size);
            }
        } else {
            t->frag_data.insert(t->frag_data.end(), data, data + length);
        }
        s.size = static_cast<uint32_t>(t->frag_data.size() - s.offset);
        t->frag_samples.push_back(s);
    } else {
        s.offset = media_position(w);
        if (units) {
            uint64_t written = 0;
            for (const NalUnit &u : *units) {
                uint8_t len[4];
                put_be32(len, static_cast<uint32_t>(u.size));
                append_media(w, len, 4);
                append_media(w, u.data, u.size);
                written += 4 + u.size;
            }
            s.size = static_cast<uint32_t>(written);
        } else {
            append_media(w, data, length);
            s.size = length;
        }
        t->add_sample(s);
    }
    t->last_time = time;
    ++t->sample_count;
}

int write_video(skorel_mp4_writer *w, const uint8_t *data, uint32_t length, int64_t time_ms,
                bool key)
{
    // Every frame, key or not, is split into its NAL units (3- or 4-byte start codes, any
    // number of slices, delimiters or SEI), each stored behind its own length.
    std::vector<NalUnit> units = split_annexb(data, length);
    if (units.empty())
        return SKOREL_MP4_FAILED; // nothing to store: no empty sample is written
    bool hevc = w->video_param.codec == SKOREL_MP4_VIDEO_H265;
    if (!w->video) {
        remember_sets(w, units, hevc);
        if (!key)
            return SKOREL_MP4_NOT_READY;
        int rc = create_video_track(w, time_ms);
        if (rc != SKOREL_MP4_OK)
            return rc;
        if (w->fragmented) {
            write_fragmented_moov(w);
            flush_fragment(w, -1); // audio gathered before the video started
        }
    }
    Track *t = w->video.get();
    int64_t time = t->sample_time(time_ms);
    uint64_t size = 0;
    for (const NalUnit &u : units)
        size += 4 + u.size;
    if (size > UINT32_MAX)
        return SKOREL_MP4_FAILED;
    // A fragment ends before each key frame.
    if (w->fragmented && key && !t->frag_samples.empty())
        flush_fragment(w, time);
    store_sample(w, t, &units, nullptr, 0, time, key);
    return w->status;
}

int write_audio(skorel_mp4_writer *w, const uint8_t *data, uint32_t length, int64_t time_ms)
{
    if (w->fragmented && !w->moov_written && w->audio &&
        w->audio->frag_data.size() + length > kMaxAudioBeforeMoov)
        return SKOREL_MP4_NOT_READY;
    if (!w->audio) {
        create_audio_track(w);
        // Audio only: nothing else has to be described before the fragments begin.
        if (w->fragmented && !w->has_video)
            write_fragmented_moov(w);
    }
    Track *t = w->audio.get();
    if (!t->started)
        start_track(w, t, time_ms);
    int64_t time = t->sample_time(time_ms);
    if (w->fragmented && !w->has_video) {
        if (w->fragment_start_ms >= 0 && time - w->fragment_start_ms >= kAudioFragmentMs)
            flush_fragment(w, -1);
        if (w->fragment_start_ms < 0)
            w->fragment_start_ms = time;
    }
    store_sample(w, t, nullptr, data, length, time, true);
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
