/*
 * skorel.cpp - the exported codec interface: library start and end, and the thin C entry
 * points over the video and audio sessions. Nothing here throws.
 */
#include "skorel.h"

extern "C" {
#include <libavutil/log.h>
}

#include "ffmpeg_audio.h"
#include "ffmpeg_video.h"

// Must be defined before skorel_log.h, whose SKLOG macros use it as the tag.
#define LOG_TAG "Skorel"
#include "skorel_log.h"

extern "C" {

// FFmpeg reports only warnings and worse. The version printed is the compiler's build date and
// time. Always returns 0.
SKOREL_API int skorel_init(void)
{
    av_log_set_level(AV_LOG_WARNING);
    SKLOG_I("skorel sdk build version %s, %s", __DATE__, __TIME__);
    return 0;
}

// Holds nothing to free; always returns 0.
SKOREL_API int skorel_release(void)
{
    return 0;
}

SKOREL_API skorel_handle skorel_create_video_decoder(const skorel_vdec_param_s *param)
{
    return video_decoder_create(param);
}

// The cast does no check, so handle must come from skorel_create_video_decoder.
SKOREL_API int skorel_decoder_video_frame(skorel_handle handle, const uint8_t *data, uint32_t len,
                                          int key, uint64_t user, skorel_video_frame_s *frame,
                                          skorel_rgb_frame_s *rgb)
{
    return video_decoder_decode(static_cast<video_session_s *>(handle), data, len, key, user,
                                frame, rgb);
}

SKOREL_API int skorel_flush_video_decoder(skorel_handle handle, skorel_video_frame_s *frame,
                                          skorel_rgb_frame_s *rgb)
{
    return video_decoder_flush(static_cast<video_session_s *>(handle), frame, rgb);
}

SKOREL_API int skorel_destroy_video_decoder(skorel_handle handle)
{
    return video_decoder_destroy(static_cast<video_session_s *>(handle));
}

// Decoder and encoder handles are both cast to audio_session_s, so the casts accept either kind;
// pairing each handle with its own kind's calls is left to the caller.
SKOREL_API skorel_handle skorel_create_audio_decoder(const skorel_audio_param_s *param)
{
    return audio_decoder_create(param);
}

SKOREL_API int skorel_decoder_audio_frame(skorel_handle handle, const uint8_t *data, uint32_t len,
                                          uint64_t user, skorel_audio_frame_s *out)
{
    return audio_decoder_decode(static_cast<audio_session_s *>(handle), data, len, user, out);
}

SKOREL_API int skorel_destroy_audio_decoder(skorel_handle handle)
{
    return audio_decoder_destroy(static_cast<audio_session_s *>(handle));
}

SKOREL_API skorel_handle skorel_create_audio_encoder(const skorel_audio_param_s *param)
{
    return audio_encoder_create(param);
}

SKOREL_API int skorel_encoder_audio_frame(skorel_handle handle, const uint8_t *data, uint32_t len,
                                          uint64_t user, skorel_audio_frame_s *out)
{
    return audio_encoder_encode(static_cast<audio_session_s *>(handle), data, len, user, out);
}

SKOREL_API int skorel_destroy_audio_encoder(skorel_handle handle)
{
    return audio_encoder_destroy(static_cast<audio_session_s *>(handle));
}

} // extern "C"
