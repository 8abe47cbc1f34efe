/*
 * ffmpeg_video_decode.cpp - one packet in, at most one picture out: the decoded picture
 * record (planes or a hardware surface) and the packed RGB record.
 */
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

int send_packet(video_session_s *s, const uint8_t *data, uint32_t len, int key, uint64_t user)
{
    AVPacket *pkt = s->packet;
    pkt->data = const_cast<uint8_t *>(data); // not reference counted: the decoder copies it
    pkt->size = (int)len;
    pkt->pts = (int64_t)user;
    pkt->dts = (int64_t)user;
    pkt->flags = key ? AV_PKT_FLAG_KEY : 0;
    int err = avcodec_send_packet(s->ctx, pkt);
    pkt->data = nullptr;
    pkt->size = 0;
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("avcodec_send_packet failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return -1;
    }
    return 0;
}

// Receives the next picture into the hardware frame (device) or the software frame.
AVFrame *receive_frame(video_session_s *s)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    AVFrame *frame = s->hw_frame ? s->hw_frame : s->sw_frame;
    int err = avcodec_receive_frame(s->ctx, frame);
    if (err < 0) {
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
    if (send_packet(s, data, len, key, user) < 0)
        return -1;
    AVFrame *decoded = receive_frame(s);
    if (!decoded)
        return -1;
    if (frame)
        fill_picture(s, decoded, user, frame);
    if (rgb) {
        AVFrame *pixels = download(s, decoded);
        if (pixels)
            video_rgb_convert(s, pixels, user, rgb);
    }
    return 0;
}
