/*
 * ffmpeg_video_rgb.cpp - conversion of decoded pictures to packed 24-bit RGB. The image and
 * the scaler are made for the picture's size and format, and made again when they change
 * (a camera switched to another resolution).
 */
extern "C" {
#include <libavutil/imgutils.h>
}

#include "skorel.h"
#include "video_session.h"

#define LOG_TAG "FFMPEG"
#include "skorel_log.h"

namespace {

void drop_scaler(video_session_s *s)
{
    sws_freeContext(s->sws);
    s->sws = nullptr;
    if (s->rgb_data[0])
        av_freep(&s->rgb_data[0]);
    s->rgb_width = s->rgb_height = 0;
}

bool make_scaler(video_session_s *s, const AVFrame *frame)
{
    int w = frame->width;
    int h = frame->height;
    if (av_image_alloc(s->rgb_data, s->rgb_linesize, w, h, AV_PIX_FMT_RGB24, 1) < 0) {
        SKLOG_E("av_image_alloc failed %d * %d", w, h);
        return false;
    }
    AVPixelFormat src = (AVPixelFormat)frame->format;
    s->sws = sws_getContext(w, h, src, w, h, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                            nullptr);
    if (!s->sws) {
        SKLOG_E("sws_getContext failed");
        av_freep(&s->rgb_data[0]);
        return false;
    }
    s->rgb_width = w;
    s->rgb_height = h;
    s->rgb_src_fmt = src;
    return true;
}

} // namespace

void video_rgb_convert(video_session_s *s, const AVFrame *frame, uint64_t user,
                       skorel_rgb_frame_s *rgb)
{
    // The scaler reads the size it was made for: another picture size needs a new one.
    if (s->sws && (frame->width != s->rgb_width || frame->height != s->rgb_height ||
                   frame->format != s->rgb_src_fmt)) {
        SKLOG_I("picture %d * %d fmt %d: scaler rebuilt (was %d * %d fmt %d)", frame->width,
                frame->height, frame->format, s->rgb_width, s->rgb_height, (int)s->rgb_src_fmt);
        drop_scaler(s);
    }
    if (!s->sws && !make_scaler(s, frame))
        return;
    int rows = sws_scale(s->sws, frame->data, frame->linesize, 0, frame->height, s->rgb_data,
                         s->rgb_linesize);
    if (rows <= 0) {
        SKLOG_E("sws_scale failed with %x", (unsigned)rows);
        return;
    }
    rgb->data = s->rgb_data[0];
    rgb->width = s->rgb_width;
    rgb->height = s->rgb_height;
    rgb->linesize = s->rgb_linesize[0];
    rgb->user = user;
}
