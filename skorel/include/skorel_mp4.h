/* skorel_mp4.h: the MP4 recording part of the skorel C interface (H.264/H.265 video and
 * G.711 audio appended as they arrive). A plain file gets its index when it is closed; a
 * fragmented file (SKOREL_MP4_FRAGMENTED) is readable up to its last whole fragment even
 * when the recording process dies.
 *
 * Time: all tracks share one origin, the first time stamp any track accepted. A track
 * whose first sample comes later starts later in the file (an empty edit in plain files,
 * its first fragment's decoding time in fragmented ones), so audio and video stay in sync.
 * A time stamp that repeats or goes backwards is moved to 1 ms after the previous sample
 * of its track; later stamps keep their own times. */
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

/* Creation flags of skorel_create_mp4_file_ex. */
/* Fragmented MP4 (ISO/IEC 14496-12 8.8): a moov with mvex once the tracks are known, then
 * a moof/mdat pair per video key frame (per second for audio only), each handed to the
 * kernel as a whole. */
#define SKOREL_MP4_FRAGMENTED 0x1u

/* Opaque recording handle. */
typedef struct skorel_mp4_writer skorel_mp4_writer_t;

/* skorel_create_mp4_file: creates (truncates) a plain MP4 file at `path` and writes its
 * first 48 bytes (ftyp, free and an open mdat header). Either parameter record may be NULL
 * or invalid; that kind of track is then not recorded.
 * Returns the writer, or NULL when the path is NULL or empty, both records are missing or
 * invalid, memory runs out or the file cannot be created. Not thread-safe per writer. */
SKOREL_API skorel_mp4_writer_t *skorel_create_mp4_file(const char *path,
                                                       const skorel_mp4_video_param_t *video,
                                                       const skorel_mp4_audio_param_t *audio);

/* skorel_create_mp4_file_ex: as skorel_create_mp4_file, with flags (0 or
 * SKOREL_MP4_FRAGMENTED). A fragmented file starts with its ftyp alone; its moov follows
 * once the video track exists (or at the first audio block without video). Audio given
 * before that is held (up to 4 MiB; beyond, -2) and goes into the first fragment. */
SKOREL_API skorel_mp4_writer_t *skorel_create_mp4_file_ex(const char *path,
                                                          const skorel_mp4_video_param_t *video,
                                                          const skorel_mp4_audio_param_t *audio,
                                                          uint32_t flags);

/* skorel_write_mp4_video: appends one access unit given as an Annex B byte stream (3- or
 * 4-byte start codes) with its presentation time in milliseconds. Every frame is split
 * into its NAL units, each stored behind its own 4-byte length. The track is created on
 * the first key frame once all parameter sets have been seen (H.264: SPS and PPS; H.265:
 * VPS, SPS and PPS; they may come in earlier frames).
 * Returns 0 done; -1 bad argument (also a frame without any NAL unit: no empty sample is
 * stored), no video track configured, track creation failed or a file write failed (now
 * or earlier: see skorel_mp4_file_error); -2 the track cannot be created yet (nothing
 * written); -12 out of memory. Media is buffered: a failing write may show on a later
 * call, and at the latest on skorel_close_mp4_file. */
SKOREL_API int skorel_write_mp4_video(skorel_mp4_writer_t *writer, const uint8_t *data,
                                      uint32_t length, int64_t time_ms, int key_frame);

/* skorel_write_mp4_audio: appends one block of G.711 bytes unchanged, with its time in
 * milliseconds; the first call creates the track. The last block of a file lasts as long
 * as its bytes play.
 * Returns 0 done; -1 bad argument, no audio track configured or a file write failed (now or
 * earlier); -2 (fragmented files) too much audio waits for the video track; -12 out of
 * memory. */
SKOREL_API int skorel_write_mp4_audio(skorel_mp4_writer_t *writer, const uint8_t *data,
                                      uint32_t length, int64_t time_ms);

/* skorel_mp4_file_error: the errno of the writer's first failed file call (write, seek,
 * close), or 0 while none failed. For messages ("No space left on device"). */
SKOREL_API int skorel_mp4_file_error(const skorel_mp4_writer_t *writer);

/* skorel_close_mp4_file: plain files: fixes the mdat size and writes the index (moov) at the
 * end; fragmented files: writes the last fragment. Then closes the file and frees the
 * writer. Returns 0 when every write, seek and the close succeeded, else the first failure
 * (-1, or -12 out of memory; errno then holds the first failed file call's errno when
 * there was one); -1 for NULL. A plain file is playable only after this call. */
SKOREL_API int skorel_close_mp4_file(skorel_mp4_writer_t *writer);

#ifdef __cplusplus
}
#endif

#endif /* SKOREL_MP4_H */
