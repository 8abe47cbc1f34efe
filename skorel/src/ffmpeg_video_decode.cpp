/*
 * ffmpeg_video_decode.cpp - one packet in, at most one picture out: the decoded picture
 * record (planes or a hardware surface) and the packed RGB record, labelled with the user
 * value of the packet the picture came from; and the drain (flush) that returns the
 * pictures still held by the decoder.
 */
#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
}

#include "ffmpeg_error.h"
#include "ffmpeg_video.h"
#include "video_session.h"

#define LOG_TAG "FFMPEG"
#include "skorel_log.h"

namespace {

constexpr size_t kUserSlots = sizeof(video_session_s::user_ring) / sizeof(uint64_t);

// 0 sent; 1 the decoder wants its pictures taken first (EAGAIN); -1 refused (logged).
int send_packet(video_session_s *s, const uint8_t *data, uint32_t len, int key, uint64_t user)
{
    AVPacket *pkt = s->packet;
    pkt->data = const_cast<uint8_t *>(data); // not reference counted: the decoder copies it
    pkt->size = (int)len;
    int64_t seq = s->next_seq;
    pkt->pts = seq;
    pkt->dts = seq;
    pkt->flags = key ? AV_PKT_FLAG_KEY : 0;
    int err = avcodec_send_packet(s->ctx, pkt);
    pkt->data = nullptr;
    pkt->size = 0;
    if (err == AVERROR(EAGAIN))
        return 1;
    if (err >= 0) {
        s->user_ring[(uint64_t)seq % kUserSlots] = user;
        ++s->next_seq;
    }
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("avcodec_send_packet failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return -1;
    }
    return 0;
}

// The user value of the packet a picture came from.
uint64_t user_of(const video_session_s *s, const AVFrame *frame, uint64_t fallback)
{
    int64_t seq = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
    if (seq == AV_NOPTS_VALUE || seq < 0 || seq >= s->next_seq ||
        s->next_seq - seq > (int64_t)kUserSlots)
        return fallback;
    return s->user_ring[(uint64_t)seq % kUserSlots];
}

// Receives the next picture into the hardware frame (device) or the software frame.
// quiet: "no picture yet" and "no more pictures" are not logged.
AVFrame *receive_frame(video_session_s *s, bool quiet = false)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    AVFrame *frame = s->hw_frame ? s->hw_frame : s->sw_frame;
    int err = avcodec_receive_frame(s->ctx, frame);
    if (err < 0) {
        if (quiet && (err == AVERROR(EAGAIN) || err == AVERROR_EOF))
            return nullptr;
        if (s->hw_frame)
            SKLOG_E("avcodec_receive_frame with %x (%s)", (unsigned)err,
                    ffmpeg_error_text(err, text, sizeof text));
        else
            SKLOG_E("avcodec_receive_frame failed with %x (%s)", (unsigned)err,
                    ffmpeg_error_text(err, text, sizeof text));
        return nullptr;
    }
    return frame;
}

bool is_hw_surface(const AVFrame *frame)
{
    return frame->hw_frames_ctx != nullptr;
}

// A picture still on the device, copied to the software frame (NV12 for most devices).
AVFrame *download(video_session_s *s, AVFrame *frame)
{
    if (!is_hw_surface(frame))
        return frame;
    av_frame_unref(s->sw_frame);
    int err = av_hwframe_transfer_data(s->sw_frame, frame, 0);
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("av_hwframe_transfer_data failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return nullptr;
    }
    return s->sw_frame;
}

void fill_planes(const AVFrame *frame, skorel_video_frame_s *out)
{
    for (int i = 0; i < 3; ++i)
        out->data[i] = (uint64_t)(uintptr_t)frame->data[i];
    out->linesize0 = frame->linesize[0];
    out->linesize1 = frame->linesize[1];
}

void fill_picture(video_session_s *s, AVFrame *frame, uint64_t user, skorel_video_frame_s *out)
{
    if (frame->format == AV_PIX_FMT_DXVA2_VLD) {
        out->data[0] = (uint64_t)(uintptr_t)frame->data[3]; // the IDirect3DSurface9
    } else if (frame->format == AV_PIX_FMT_D3D11) {
        out->data[0] = (uint64_t)(uintptr_t)frame->data[0]; // the ID3D11Texture2D
        out->linesize0 = (int32_t)(intptr_t)frame->data[1]; // its index in the texture array
    } else {
        // Surfaces of other devices are of no use to the caller: hand over the pixels.
        AVFrame *pixels = download(s, frame);
        if (pixels)
            fill_planes(pixels, out);
    }
    out->width = frame->width;
    out->height = frame->height;
    out->user = user;
}

int output_picture(video_session_s *s, AVFrame *decoded, uint64_t fallback,
                   skorel_video_frame_s *frame, skorel_rgb_frame_s *rgb)
{
    uint64_t user = user_of(s, decoded, fallback);
    if (frame)
        fill_picture(s, decoded, user, frame);
    if (rgb) {
        AVFrame *pixels = download(s, decoded);
        if (pixels)
            video_rgb_convert(s, pixels, user, rgb);
    }
    return 0;
}

} // namespace

int video_decoder_decode(video_session_s *s, const uint8_t *data, uint32_t len, int key,
                         uint64_t user, skorel_video_frame_s *frame, skorel_rgb_frame_s *rgb)
{
    if (!s || !data || !len || (!frame && !rgb)) {
        SKLOG_E("input param is invalid: handle=%p, data=%p, len=%u, out=%p,%p", (void *)s,
                (const void *)data, len, (void *)frame, (void *)rgb);
        return -1;
    }
    if (frame)
        memset(frame, 0, sizeof *frame);
    if (rgb)
        memset(rgb, 0, sizeof *rgb);
    if (s->draining) {
        // A new stream after a drain: the decoder takes packets again.
        avcodec_flush_buffers(s->ctx);
        s->draining = false;
    }
    int sent = send_packet(s, data, len, key, user);
    if (sent < 0)
        return -1;
    AVFrame *decoded = nullptr;
    if (sent == 1) {
        // The decoder holds a picture it wants taken before more input: hand that one out
        // now and give it the packet afterwards.
        decoded = receive_frame(s);
        if (!decoded || send_packet(s, data, len, key, user) != 0)
            return -1;
    } else {
        decoded = receive_frame(s);
        if (!decoded)
            return -1;
    }
    return output_picture(s, decoded, user, frame, rgb);
}

int video_decoder_flush(video_session_s *s, skorel_video_frame_s *frame, skorel_rgb_frame_s *rgb)
{
    if (!s || (!frame && !rgb)) {
        SKLOG_E("input param is invalid: handle=%p, out=%p,%p", (void *)s, (void *)frame,
                (void *)rgb);
        return -1;
    }
    if (frame)
        memset(frame, 0, sizeof *frame);
    if (rgb)
        memset(rgb, 0, sizeof *rgb);
    if (!s->draining) {
        int err = avcodec_send_packet(s->ctx, nullptr); // end of stream: drain
        if (err < 0 && err != AVERROR_EOF) {
            char text[AV_ERROR_MAX_STRING_SIZE];
            SKLOG_E("avcodec_send_packet failed with %x (%s)", (unsigned)err,
                    ffmpeg_error_text(err, text, sizeof text));
            return -1;
        }
        s->draining = true;
    }
    AVFrame *decoded = receive_frame(s, true);
    if (!decoded) {
        // Drained: ready for a new stream.
        avcodec_flush_buffers(s->ctx);
        s->draining = false;
        return 1;
    }
    return output_picture(s, decoded, 0, frame, rgb);
}
