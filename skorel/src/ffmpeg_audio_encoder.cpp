/*
 * ffmpeg_audio_encoder.cpp - G.711 encoder sessions for talk-back: each call codes one whole
 * frame of sample_rate / 25 samples per channel (40 ms).
 */
#include <cstring>

#include "ffmpeg_audio.h"
#include "ffmpeg_error.h"
#include "session_table.h"

#define LOG_TAG "FFMPEG"
#include "skorel_log.h"

namespace {

// Sets up the single input frame that every encode call reuses. It uses packed 16-bit samples,
// sample_rate × 2 / 50 (that is, sample_rate / 25) samples per channel, and the encoder context's
// own layout. For example, 8000 Hz gives 320 samples.
bool make_input_frame(audio_session_s *s)
{
    AVFrame *frame = s->frame;
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = s->sample_rate;
    frame->nb_samples = s->sample_rate * 2 / 50;
    int err = av_channel_layout_copy(&frame->ch_layout, &s->ctx->ch_layout);
    if (err >= 0)
        err = av_frame_get_buffer(frame, 0);
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("av_frame_get_buffer failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return false;
    }
    return true;
}

// Copies at most one frame of PCM; the rest of a short frame is silence.
// Copies at most one frame of PCM into the input frame, padding a short one with silence;
// returns the bytes used, or 0 when the frame cannot be written.
size_t fill_input(audio_session_s *s, const uint8_t *data, uint32_t len)
{
    // The encoder may still hold a reference to the previous call's buffer. av_frame_make_writable
    // gives the frame a buffer of its own before it is overwritten.
    int err = av_frame_make_writable(s->frame);
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("av_frame_make_writable failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return 0;
    }
    // For example, at 8000 Hz mono, frame_bytes is 320 × 2 × 1 = 640. A 1000-byte input copies 640
    // bytes and returns 640, and a 400-byte input copies 400 bytes and zeroes the last 240.
    size_t frame_bytes = (size_t)s->frame->nb_samples * 2 * (size_t)s->channels;
    size_t n = len < frame_bytes ? len : frame_bytes;
    memcpy(s->frame->data[0], data, n);
    memset(s->frame->data[0] + n, 0, frame_bytes - n);
    return n;
}

// Keeps the coded bytes in the session's output buffer, made at the first packet's size.
bool keep_packet(audio_session_s *s, const AVPacket *pkt)
{
    // The buffer only grows; a failed allocation leaves a capacity of 0, so the next packet tries
    // again.
    if (pkt->size > s->out_capacity) {
        av_freep(&s->out);
        s->out_capacity = 0;
        s->out = static_cast<uint8_t *>(av_malloc((size_t)pkt->size));
        if (!s->out) {
            SKLOG_E("av_malloc %d failed", pkt->size);
            return false;
        }
        s->out_capacity = pkt->size;
    }
    memcpy(s->out, pkt->data, (size_t)pkt->size);
    return true;
}

} // namespace

// Validates the parameters, finds the encoder, opens the session, builds its input frame and
// registers it by codec context. A failed registration is only logged.
audio_session_s *audio_encoder_create(const skorel_audio_param_s *param)
{
    if (!audio_param_valid(param)) {
        SKLOG_E("invalid aenc param");
        return nullptr;
    }
    AVCodecID id = audio_codec_id(param->codec);
    if (id == AV_CODEC_ID_NONE)
        return nullptr;
    const AVCodec *codec = avcodec_find_encoder(id);
    if (!codec) {
        SKLOG_E("found no encoder with codec %d", (int)param->codec);
        return nullptr;
    }
    audio_session_s *s = audio_session_alloc(param, codec);
    if (!s)
        return nullptr;
    if (!make_input_frame(s)) {
        audio_session_free(s);
        return nullptr;
    }
    if (!session_table_add(SESSION_AUDIO_ENCODER, s->ctx, s))
        SKLOG_E("encoder %p was existed", (void *)s->ctx);
    return s;
}

// Sends one padded frame and takes one packet. If the encoder gives no packet yet, the call
// returns -1. The returned count of input bytes used tells the caller where the next call's PCM
// begins.
int audio_encoder_encode(audio_session_s *s, const uint8_t *data, uint32_t len, uint64_t user,
                         skorel_audio_frame_s *out)
{
    if (!s || !data || !len || !out) {
        SKLOG_E("input param is invalid: handle=%p, data=%p, len=%u, out=%p", (void *)s,
                (const void *)data, len, (void *)out);
        return -1;
    }
    memset(out, 0, sizeof *out);
    size_t used = fill_input(s, data, len);
    if (used == 0)
        return -1;
    char text[AV_ERROR_MAX_STRING_SIZE];
    int err = avcodec_send_frame(s->ctx, s->frame);
    if (err < 0) {
        SKLOG_E("avcodec_send_frame failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return -1;
    }
    err = avcodec_receive_packet(s->ctx, s->packet);
    if (err < 0) {
        SKLOG_E("avcodec_receive_packet failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return -1;
    }
    bool kept = keep_packet(s, s->packet);
    // The size is read before av_packet_unref, which resets the packet's fields.
    int size = s->packet->size;
    av_packet_unref(s->packet);
    if (!kept)
        return -1;
    out->data = s->out;
    out->size = (uint64_t)size;
    out->user = user;
    return (int)used;
}

int audio_encoder_destroy(audio_session_s *s)
{
    if (!s) {
        SKLOG_E("aenc handle is null");
        return -1;
    }
    // The session leaves the session table before it is freed.
    session_table_remove(SESSION_AUDIO_ENCODER, s->ctx);
    audio_session_free(s);
    return 0;
}
