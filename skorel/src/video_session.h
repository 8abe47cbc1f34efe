/*
 * video_session.h - the state of one video decoder session, shared by its creation and
 * decoding units.
 */
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

struct video_session_s {
    uint32_t codec;
    AVCodecContext *ctx;
    AVPacket *packet;
    AVFrame *sw_frame;
    AVFrame *hw_frame;      // only with a hardware device
    AVPixelFormat hw_pix_fmt;
    uint8_t *rgb_data[4];   // allocated by the first RGB conversion
    int rgb_linesize[4];
    int rgb_width;
    int rgb_height;
    AVPixelFormat rgb_src_fmt;
    SwsContext *sws;
    // The caller's value travels with its packet: the packet's pts is a sequence number
    // and this ring maps it back when the picture comes out, however far it was reordered.
    int64_t next_seq;
    uint64_t user_ring[256];
    bool draining;          // a flush has sent the end of the stream
};

struct skorel_rgb_frame_s;

// Converts a software picture to the session's packed RGB image and fills rgb. The image
// and the scaler are (re)made whenever the picture's size or pixel format changes. On
// failure rgb is left as it was.
void video_rgb_convert(video_session_s *s, const AVFrame *frame, uint64_t user,
                       skorel_rgb_frame_s *rgb);
