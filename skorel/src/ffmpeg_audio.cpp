/*
 * ffmpeg_audio.cpp - G.711 decoder sessions (coded bytes in, 16-bit interleaved samples out)
 * and the session helpers shared with the encoder.
 */
#include "ffmpeg_audio.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "ffmpeg_error.h"
#include "session_table.h"

#define LOG_TAG "FFMPEG"
#include "skorel_log.h"

// Both the decoder and the encoder check their parameters here: a null record, a codec other than
// 33 or 34, a rate or channel count not above 0, or any sample size but 16 bits fails. For
// example, codec 34 at 8000 Hz, 16 bits and one channel passes, while the same record with 8 bits
// fails.
bool audio_param_valid(const skorel_audio_param_s *param)
{
    return param && (param->codec == SKOREL_CODEC_G711A || param->codec == SKOREL_CODEC_G711U) &&
           param->sample_rate > 0 && param->bits_per_sample == 16 && param->channels > 0;
}

// Turns the interface's codec numbers into FFmpeg ids. Callers treat AV_CODEC_ID_NONE as failure,
// and this function has already logged it.
AVCodecID audio_codec_id(uint32_t codec)
{
    if (codec == SKOREL_CODEC_G711A)
        return AV_CODEC_ID_PCM_ALAW;
    if (codec == SKOREL_CODEC_G711U)
        return AV_CODEC_ID_PCM_MULAW;
    SKLOG_E("codec %d is not supported", (int)codec);
    return AV_CODEC_ID_NONE;
}

// A session with an opened codec context: 16-bit samples, the rate and the default layout
// for the channel count.
audio_session_s *audio_session_alloc(const skorel_audio_param_s *param, const AVCodec *codec)
{
    // calloc leaves every pointer null and out_capacity at 0. Because the FFmpeg free calls accept
    // null pointers, audio_session_free can clean up a session that is only partly built.
    auto *s = static_cast<audio_session_s *>(calloc(1, sizeof(audio_session_s)));
    if (!s) {
        SKLOG_E("calloc failed");
        return nullptr;
    }
    s->codec = param->codec;
    s->channels = param->channels;
    s->sample_rate = param->sample_rate;
    s->ctx = avcodec_alloc_context3(codec);
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    // One check covers all three allocations, and whatever was made is freed. The message names
    // only the context allocation even when the packet or the frame failed.
    if (!s->ctx || !s->packet || !s->frame) {
        SKLOG_E("avcodec_alloc_context3 failed");
        audio_session_free(s);
        return nullptr;
    }
    // The sample format, rate and layout must be set before avcodec_open2, which checks them. The
    // layout is FFmpeg's default for the channel count, so 2 gives stereo.
    s->ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    s->ctx->sample_rate = param->sample_rate;
    av_channel_layout_default(&s->ctx->ch_layout, param->channels);
    int err = avcodec_open2(s->ctx, codec, nullptr);
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("avcodec_open2 failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        audio_session_free(s);
        return nullptr;
    }
    s->bytes_per_sample = av_get_bytes_per_sample(s->ctx->sample_fmt);
    return s;
}

void audio_session_free(audio_session_s *s)
{
    avcodec_free_context(&s->ctx);
    av_packet_free(&s->packet);
    av_frame_free(&s->frame);
    av_freep(&s->out);
    free(s);
}

// Registers the opened session in the session table, keyed by its codec context. A failed
// registration is only logged, and the session is still returned.
audio_session_s *audio_decoder_create(const skorel_audio_param_s *param)
{
    if (!audio_param_valid(param)) {
        SKLOG_E("invalid adec param");
        return nullptr;
    }
    AVCodecID id = audio_codec_id(param->codec);
    if (id == AV_CODEC_ID_NONE)
        return nullptr;
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec) {
        SKLOG_E("found no decoder with codec %d", (int)param->codec);
        return nullptr;
    }
    audio_session_s *s = audio_session_alloc(param, codec);
    if (s && !session_table_add(SESSION_AUDIO_DECODER, s->ctx, s))
        SKLOG_E("decoder %p was existed", (void *)s->ctx);
    return s;
}

namespace {

// Grows the output buffer to hold the frame as 16-bit interleaved samples; its byte count.
int reserve_output(audio_session_s *s, const AVFrame *frame)
{
    // The size is always counted as packed 16-bit, whatever the frame's own format, with no row
    // alignment. For example, 160 samples in one channel give 160 × 2 × 1 = 320 bytes.
    int channels = frame->ch_layout.nb_channels;
    int size = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples,
                                          AV_SAMPLE_FMT_S16, 1);
    if (size < 0) {
        SKLOG_E("av_samples_get_buffer_size failed with %d", size);
        return -1;
    }
    // The buffer only grows, so smaller frames reuse it. Capacity is zeroed before the allocation,
    // so a failed allocation never leaves a stale capacity pointing at freed memory.
    if (size > s->out_capacity) {
        av_freep(&s->out);
        s->out_capacity = 0;
        s->out = static_cast<uint8_t *>(av_malloc((size_t)size));
        if (!s->out) {
            SKLOG_E("av_samples_malloc_buffer %d failed", size);
            return -1;
        }
        s->out_capacity = size;
    }
    return size;
}

// Writes the frame's samples as interleaved signed 16-bit values.
void write_interleaved(const AVFrame *frame, uint8_t *out, int size)
{
    // Packed 16-bit samples are already in the output layout and are copied whole. Any other
    // format is read as one 16-bit plane per channel and interleaved sample by sample.
    AVSampleFormat fmt = (AVSampleFormat)frame->format;
    if (fmt == AV_SAMPLE_FMT_S16) {
        memcpy(out, frame->data[0], (size_t)size);
        return;
    }
    int channels = frame->ch_layout.nb_channels;
    auto *dst = reinterpret_cast<int16_t *>(out);
    for (int i = 0; i < frame->nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const auto *plane = reinterpret_cast<const int16_t *>(frame->extended_data[c]);
            dst[i * channels + c] = plane[i]; // planar 16-bit, the only other G.711 output
        }
    }
}

} // namespace

// Makes one send and one receive per call. If the decoder has no frame ready after this packet,
// avcodec_receive_frame fails and the call returns -1. The returned data points into s->out, which
// the next call on this session may overwrite or reallocate.
int audio_decoder_decode(audio_session_s *s, const uint8_t *data, uint32_t len, uint64_t user,
                         skorel_audio_frame_s *out)
{
    if (!s || !data || !len || !out) {
        SKLOG_E("input param is invalid: handle=%p, data=%p, len=%u, out=%p", (void *)s,
                (const void *)data, len, (void *)out);
        return -1;
    }
    memset(out, 0, sizeof *out);
    char text[AV_ERROR_MAX_STRING_SIZE];
    s->packet->data = const_cast<uint8_t *>(data); // not reference counted: copied by FFmpeg
    s->packet->size = (int)len;
    int err = avcodec_send_packet(s->ctx, s->packet);
    // The packet is cleared right after sending, so the session never keeps a pointer into the
    // caller's buffer.
    s->packet->data = nullptr;
    s->packet->size = 0;
    if (err < 0) {
        SKLOG_E("avcodec_send_packet failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return -1;
    }
    err = avcodec_receive_frame(s->ctx, s->frame);
    if (err < 0) {
        SKLOG_E("avcodec_receive_frame failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return -1;
    }
    int size = reserve_output(s, s->frame);
    if (size < 0)
        return -1;
    write_interleaved(s->frame, s->out, size);
    out->data = s->out;
    out->size = (uint64_t)size;
    out->user = user;
    return 0;
}

// The session is removed from the session table before it is freed, so a lookup never finds a
// freed session.
int audio_decoder_destroy(audio_session_s *s)
{
    if (!s) {
        SKLOG_E("adec handle is null");
        return -1;
    }
    session_table_remove(SESSION_AUDIO_DECODER, s->ctx);
    audio_session_free(s);
    return 0;
}
