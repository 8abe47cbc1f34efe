/*
 * ffmpeg_video.h - H.264/H.265 decoder sessions over libavcodec, with an optional hardware
 * device and an optional conversion to packed RGB through libswscale.
 */
#pragma once

#include <cstdint>

#include "skorel.h"

struct video_session_s;

// The functions behind the skorel_*_video_* exports; they log every failure themselves.
video_session_s *video_decoder_create(const skorel_vdec_param_s *param);
int video_decoder_decode(video_session_s *session, const uint8_t *data, uint32_t len, int key,
                         uint64_t user, skorel_video_frame_s *frame, skorel_rgb_frame_s *rgb);
// Drains the decoder: 0 with one of the pictures it still held, 1 when none is left (the
// session then takes a new stream), -1 on invalid arguments or a decoder failure.
int video_decoder_flush(video_session_s *session, skorel_video_frame_s *frame,
                        skorel_rgb_frame_s *rgb);
int video_decoder_destroy(video_session_s *session);
