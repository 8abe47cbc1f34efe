/*
 * skorel.h - the media library's flat C interface: H.264/H.265 video decoding (software or
 * on a hardware device, optionally converted to packed RGB) and G.711 audio decoding and
 * encoding. Functions return 0 on success and never throw; every failure is logged.
 * Outputs point into buffers owned by the session: they stay valid until the next call on
 * the same session or its destruction. One session is used by one thread at a time;
 * different sessions may be used from different threads.
 */
#ifndef SKOREL_H
#define SKOREL_H

#include <stdint.h>

#if defined(SKOREL_BUILDING_LIBRARY)
#define SKOREL_API __attribute__((visibility("default")))
#else
#define SKOREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- codec numbers ---- */
#define SKOREL_CODEC_H264 1u
#define SKOREL_CODEC_H265 2u
#define SKOREL_CODEC_G711A 33u /* G.711 A-law */
#define SKOREL_CODEC_G711U 34u /* G.711 mu-law */

#define SKOREL_DEVICE_NAME_LEN 64

/* Video decoder parameters. device: empty or "none" decodes in software; otherwise an
 * FFmpeg hardware device type name ("vaapi", "cuda", ...). */
typedef struct skorel_vdec_param_s {
    uint32_t codec; /* SKOREL_CODEC_H264 or SKOREL_CODEC_H265 */
    int32_t width;  /* above 0 */
    int32_t height; /* above 0 */
    char device[SKOREL_DEVICE_NAME_LEN];
} skorel_vdec_param_s;

/* Audio parameters, for the decoder and the encoder alike. */
typedef struct skorel_audio_param_s {
    uint32_t codec;          /* SKOREL_CODEC_G711A or SKOREL_CODEC_G711U */
    int32_t sample_rate;     /* above 0 */
    int32_t bits_per_sample; /* must be 16 */
    int32_t channels;        /* above 0 */
} skorel_audio_param_s;

/* Decoded picture. In software: planes 0-2 of the decoder's own pixel format (YUV 4:2:0
 * for camera streams) with line sizes 0 and 1. On a DXVA2 device plane 0 is the surface;
 * on a D3D11 device plane 0 is the texture and linesize0 its array index. */
typedef struct skorel_video_frame_s {
    uint64_t data[3]; /* plane addresses */
    int32_t width;
    int32_t height;
    int32_t linesize0;
    int32_t linesize1;
    uint64_t user; /* the user value given with the packet */
} skorel_video_frame_s;

/* Packed 24-bit RGB picture (R, G, B bytes), rows of linesize bytes. */
typedef struct skorel_rgb_frame_s {
    uint8_t *data;
    int32_t width;
    int32_t height;
    int32_t linesize;
    uint64_t user;
} skorel_rgb_frame_s;

/* Audio output: 16-bit interleaved samples (decoder) or coded bytes (encoder). */
typedef struct skorel_audio_frame_s {
    uint8_t *data;
    uint64_t size; /* bytes */
    uint64_t user;
} skorel_audio_frame_s;

typedef void *skorel_handle;

/* Prepares the library: FFmpeg logs warnings and worse, the build date is logged.
 * Returns 0. */
SKOREL_API int skorel_init(void);

/* Ends the library's use. Sessions still open are not freed. Returns 0. */
SKOREL_API int skorel_release(void);

/* Creates a video decoder. An unknown device name, or a device the decoder cannot use,
 * gives a software decoder and a WARN line. Returns the handle, or NULL when the
 * parameters are invalid ("invalid vdec param"), the codec is missing or cannot be opened. */
SKOREL_API skorel_handle skorel_create_video_decoder(const skorel_vdec_param_s *param);

/* Decodes one packet (one access unit, Annex-B) and fills the given records with the
 * picture the decoder gives out now; either record may be NULL but not both. user travels
 * with the packet: a picture is labelled with the user value of the packet it was coded
 * in, also when the decoder reorders pictures (B-frames), so it may be an earlier call's
 * value. Returns 0 with a picture; -1 when the arguments are invalid, the decoder refuses
 * the packet, or has no picture yet (it needs more input). When the RGB scaler cannot be
 * made the call still returns 0 and the RGB record stays zeroed. The RGB image follows the
 * picture: a change of size or pixel format makes a new image and scaler. */
SKOREL_API int skorel_decoder_video_frame(skorel_handle handle, const uint8_t *data, uint32_t len,
                                          int key, uint64_t user, skorel_video_frame_s *frame,
                                          skorel_rgb_frame_s *rgb);

/* Drains the decoder at the end of a stream: each call returns one of the pictures it
 * still holds (reordered streams keep some back), with its own user value, in the records
 * as above. Returns 0 with a picture; 1 when no picture is left (the decoder then takes a
 * new stream from the next skorel_decoder_video_frame); -1 for invalid arguments or a
 * decoder failure. */
SKOREL_API int skorel_flush_video_decoder(skorel_handle handle, skorel_video_frame_s *frame,
                                          skorel_rgb_frame_s *rgb);

/* Frees a video decoder. Returns 0, or -1 when handle is NULL. */
SKOREL_API int skorel_destroy_video_decoder(skorel_handle handle);

/* Creates a G.711 decoder. Returns the handle, or NULL for invalid parameters
 * ("invalid adec param": codec not 33/34, rate or channels not above 0, bits not 16). */
SKOREL_API skorel_handle skorel_create_audio_decoder(const skorel_audio_param_s *param);

/* Decodes len G.711 bytes into 16-bit interleaved samples in *out. Returns 0, or -1 when an
 * argument is missing, len is 0 or the codec fails. */
SKOREL_API int skorel_decoder_audio_frame(skorel_handle handle, const uint8_t *data, uint32_t len,
                                          uint64_t user, skorel_audio_frame_s *out);

/* Frees an audio decoder. Returns 0, or -1 when handle is NULL. */
SKOREL_API int skorel_destroy_audio_decoder(skorel_handle handle);

/* Creates a G.711 encoder coding sample_rate / 25 samples per channel a call (320 at
 * 8000 Hz, 640 at 16000 Hz). Returns the handle, or NULL for invalid parameters
 * ("invalid aenc param") or when the encoder cannot be opened. */
SKOREL_API skorel_handle skorel_create_audio_encoder(const skorel_audio_param_s *param);

/* Codes one frame of 16-bit interleaved PCM, always 40 ms: sample_rate / 25 samples per
 * channel (640 bytes of PCM at 8000 Hz mono). Give exactly that much. A longer input is
 * cut: only the first frame's bytes are used and the caller must pass the rest in the next
 * call; a shorter input is padded with silence to 40 ms (the coded output is still a
 * whole frame). Returns the number of input bytes used (above 0) with the coded bytes in
 * *out, or -1 when an argument is missing, len is 0 or the codec fails. */
SKOREL_API int skorel_encoder_audio_frame(skorel_handle handle, const uint8_t *data, uint32_t len,
                                          uint64_t user, skorel_audio_frame_s *out);

/* Frees an audio encoder. Returns 0, or -1 when handle is NULL. */
SKOREL_API int skorel_destroy_audio_encoder(skorel_handle handle);

#ifdef __cplusplus
}
#endif

#include "skorel_mp4.h"

#endif /* SKOREL_H */
