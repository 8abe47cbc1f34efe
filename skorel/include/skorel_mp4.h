/* skorel_mp4.h: the MP4 recording part of the skorel C interface (H.264/H.265 video and
 * G.711 audio appended as they arrive; the index is written when the file is closed). */
#ifndef SKOREL_MP4_H
#define SKOREL_MP4_H

#include <stdint.h>

#ifndef SKOREL_API
#  if defined(SKOREL_BUILDING_LIBRARY)
#    define SKOREL_API __attribute__((visibility("default")))
#  else
#    define SKOREL_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Codec values of the creation records. */
#define SKOREL_MP4_VIDEO_H264 1u
#define SKOREL_MP4_VIDEO_H265 2u
#define SKOREL_MP4_AUDIO_ALAW 33u
#define SKOREL_MP4_AUDIO_ULAW 34u

/* Result codes of the write calls. */
#define SKOREL_MP4_OK 0
#define SKOREL_MP4_FAILED (-1)
#define SKOREL_MP4_NOT_READY (-2)
#define SKOREL_MP4_NO_MEMORY (-12)

/* Video track parameters: codec 1 (H.264) or 2 (H.265); width and height above 0. */
typedef struct skorel_mp4_video_param_s {
    uint32_t codec;
    int32_t width;
    int32_t height;
} skorel_mp4_video_param_t;

/* Audio track parameters: codec 33 (G.711 A-law) or 34 (G.711 mu-law); sample rate,
 * bits per sample and channels above 0. */
typedef struct skorel_mp4_audio_param_s {
    uint32_t codec;
    int32_t sample_rate;
    int32_t bits_per_sample;
    int32_t channels;
} skorel_mp4_audio_param_t;

/* Opaque recording handle. */
typedef struct skorel_mp4_writer skorel_mp4_writer_t;

/* skorel_create_mp4_file: creates (truncates) the file at `path` and writes its first
 * 48 bytes (ftyp, free and an open mdat header). Either parameter record may be NULL or
 * invalid; that kind of track is then not recorded.
 * Returns the writer, or NULL when the path is NULL or empty, both records are missing or
 * invalid, memory runs out or the file cannot be created. Not thread-safe per writer. */
SKOREL_API skorel_mp4_writer_t *skorel_create_mp4_file(const char *path,
                                                       const skorel_mp4_video_param_t *video,
                                                       const skorel_mp4_audio_param_t *audio);

/* skorel_write_mp4_video: appends one access unit given as an Annex B byte stream with
 * its presentation time in milliseconds. A key frame is split into NAL units and its
 * parameter sets create the track on the first key frame; any other frame must be one NAL
 * unit behind a 4-byte start code. The first accepted frame becomes time 0.
 * Returns 0 done; -1 bad argument, no video track configured, track creation failed or a
 * file write failed (now or earlier); -2 the track cannot be created yet (no key frame with
 * parameter sets so far; nothing written); -12 out of memory. */
SKOREL_API int skorel_write_mp4_video(skorel_mp4_writer_t *writer, const uint8_t *data,
                                      uint32_t length, int64_t time_ms, int key_frame);

/* skorel_write_mp4_audio: appends one block of G.711 bytes unchanged, with its time in
 * milliseconds; the first call creates the track and becomes time 0.
 * Returns 0 done; -1 bad argument, no audio track configured, track creation failed or a
 * file write failed (now or earlier); -12 out of memory. */
SKOREL_API int skorel_write_mp4_audio(skorel_mp4_writer_t *writer, const uint8_t *data,
                                      uint32_t length, int64_t time_ms);

/* skorel_close_mp4_file: fixes the mdat size, writes the index (moov) at the end of the
 * file, closes it and frees the writer. Nothing happens for NULL. The file is playable
 * only after this call. */
SKOREL_API void skorel_close_mp4_file(skorel_mp4_writer_t *writer);

#ifdef __cplusplus
}
#endif

#endif /* SKOREL_MP4_H */
