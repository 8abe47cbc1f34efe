/*
 * ffmpeg_video.cpp - video decoder sessions: creation (software or on a hardware device),
 * and destruction.
 */
#include "ffmpeg_video.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/hwcontext.h>
}

#include "ffmpeg_error.h"
#include "session_table.h"
#include "video_session.h"

#define LOG_TAG "FFMPEG"
#include "skorel_log.h"

namespace {

// FFmpeg only hands the codec context to this callback; the table leads to the session.
AVPixelFormat get_hw_format(AVCodecContext *ctx, const AVPixelFormat *formats)
{
    // FFmpeg passes only the codec context to this callback, so the session is found by using the
    // context as the table key. video_decoder_create adds the session to the table before
    // avcodec_open2 runs, so the lookup can succeed during negotiation.
    auto *session =
        static_cast<video_session_s *>(session_table_find(SESSION_VIDEO_DECODER, ctx));
    if (!session) {
        SKLOG_E("found no decoder with ctx %p", (void *)ctx);
        return AV_PIX_FMT_NONE;
    }
    // The offered list ends with AV_PIX_FMT_NONE. Only the format that attach_device stored for
    // the device is accepted, so a decoder that offers only software formats gets AV_PIX_FMT_NONE
    // back.
    for (const AVPixelFormat *p = formats; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == session->hw_pix_fmt)
            return *p;
    }
    SKLOG_E("ctx %p failed to get hw surface format", (void *)ctx);
    return AV_PIX_FMT_NONE;
}

bool device_is_software(const char *device)
{
    // The device name must be NUL-terminated. video_decoder_create guarantees this by terminating
    // its local copy.
    return device[0] == '\0' || strcmp(device, "none") == 0;
}

// The decoder's pixel format for the device type, or AV_PIX_FMT_NONE (logged) when the
// device type is unknown or the decoder cannot use it.
AVPixelFormat find_hw_pix_fmt(const AVCodec *decoder, const char *device, AVHWDeviceType *type)
{
    *type = av_hwdevice_find_type_by_name(device);
    // If FFmpeg does not know the device name, the result is NONE, and attach_device then leaves
    // the session in software.
    if (*type == AV_HWDEVICE_TYPE_NONE) {
        SKLOG_W("find no %s decoder support device %s", decoder->name, device);
        return AV_PIX_FMT_NONE;
    }
    // Hardware configs are numbered from 0 until avcodec_get_hw_config returns null. A config is
    // accepted only if it works through a device context, because that is the only kind
    // attach_device sets up.
    for (int i = 0;; ++i) {
        const AVCodecHWConfig *config = avcodec_get_hw_config(decoder, i);
        if (!config)
            break;
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) &&
            config->device_type == *type)
            return config->pix_fmt;
    }
    SKLOG_W("%s decoder does not support device %s", decoder->name, device);
    return AV_PIX_FMT_NONE;
}

// Attaches a hardware device to ctx; returns its pixel format, or AV_PIX_FMT_NONE when the
// session stays in software.
AVPixelFormat attach_device(AVCodecContext *ctx, const AVCodec *decoder, const char *device)
{
    // AV_PIX_FMT_NONE here becomes session->hw_pix_fmt, and that value later decides that no
    // hw_frame is allocated and that get_format is left alone.
    if (device_is_software(device))
        return AV_PIX_FMT_NONE;
    AVHWDeviceType type = AV_HWDEVICE_TYPE_NONE;
    AVPixelFormat fmt = find_hw_pix_fmt(decoder, device, &type);
    if (fmt == AV_PIX_FMT_NONE)
        return fmt;
    AVBufferRef *device_ctx = nullptr;
    // The device is created with default options. If creation fails, the session is still made,
    // but it decodes in software.
    int err = av_hwdevice_ctx_create(&device_ctx, type, nullptr, nullptr, 0);
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_W("av_hwdevice_ctx_create failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return AV_PIX_FMT_NONE;
    }
    // get_format is installed only when a device was attached, so software sessions keep FFmpeg's
    // default format choice.
    ctx->hw_device_ctx = device_ctx; // the context takes our reference
    ctx->get_format = get_hw_format;
    return fmt;
}

const AVCodec *find_decoder(uint32_t codec)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    // Only these two codec values map to FFmpeg IDs, and valid_param already rejects any other
    // value before this function is called.
    if (codec == SKOREL_CODEC_H264)
        id = AV_CODEC_ID_H264;
    else if (codec == SKOREL_CODEC_H265)
        id = AV_CODEC_ID_HEVC;
    if (id == AV_CODEC_ID_NONE) {
        SKLOG_E("codec %d is not supported", (int)codec);
        return nullptr;
    }
    const AVCodec *decoder = avcodec_find_decoder(id);
    if (!decoder)
        SKLOG_E("find no decoder with codec %d", (int)codec);
    return decoder;
}

// Opens ctx for camera streams: one picture out per packet, no frame threading.
bool open_context(AVCodecContext *ctx, const AVCodec *decoder, const skorel_vdec_param_s *param)
{
    // These values come from the caller's parameters. Decoded pictures carry their own width and
    // height, and ffmpeg_video_rgb rebuilds its scaler whenever those differ.
    ctx->width = param->width;
    ctx->height = param->height;
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_LOW_DELAY;
    ctx->flags2 |= AV_CODEC_FLAG2_FAST;
    // video_decoder_decode returns -1 when a sent packet yields no picture, so it depends on the
    // decoder producing each picture straight away.
    ctx->thread_count = 1;
    int err = avcodec_open2(ctx, decoder, nullptr);
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE];
        SKLOG_E("avcodec_open2 failed with %x (%s)", (unsigned)err,
                ffmpeg_error_text(err, text, sizeof text));
        return false;
    }
    return true;
}

void free_session(video_session_s *session)
{
    // Each FFmpeg free function takes the field's address and accepts null. This lets a
    // calloc-zeroed session that was only partly built be freed from any failure path in
    // video_decoder_create.
    avcodec_free_context(&session->ctx);
    av_packet_free(&session->packet);
    av_frame_free(&session->sw_frame);
    av_frame_free(&session->hw_frame);
    // The RGB image and the scaler are created lazily by ffmpeg_video_rgb, so either one may still
    // be null here.
    if (session->rgb_data[0])
        av_freep(&session->rgb_data[0]);
    sws_freeContext(session->sws);
    free(session);
}

// Rejects a null param, any codec other than H.264 or H.265, and any width or height of zero or
// less. For example, width 1920 with height 0 fails.
bool valid_param(const skorel_vdec_param_s *param)
{
    return param && (param->codec == SKOREL_CODEC_H264 || param->codec == SKOREL_CODEC_H265) &&
           param->width > 0 && param->height > 0;
}

} // namespace

video_session_s *video_decoder_create(const skorel_vdec_param_s *param)
{
    if (!valid_param(param)) {
        SKLOG_E("invalid vdec param");
        return nullptr;
    }
    const AVCodec *decoder = find_decoder(param->codec);
    if (!decoder)
        return nullptr;
    // calloc zeroes every pointer and format field. free_session depends on this to skip anything
    // not yet allocated.
    auto *session = static_cast<video_session_s *>(calloc(1, sizeof(video_session_s)));
    if (!session) {
        SKLOG_E("calloc failed");
        return nullptr;
    }
    session->codec = param->codec;
    session->ctx = avcodec_alloc_context3(decoder);
    if (!session->ctx) {
        SKLOG_E("avcodec_alloc_context3 failed");
        free_session(session);
        return nullptr;
    }
    char device[SKOREL_DEVICE_NAME_LEN];
    // The fixed-size name is copied and its last byte forced to zero. This keeps the string
    // functions called on the copy inside the array, even if the caller's name is unterminated.
    memcpy(device, param->device, sizeof device);
    device[sizeof device - 1] = '\0';
    // A failed attach is not an error: hw_pix_fmt stays AV_PIX_FMT_NONE and the session decodes in
    // software.
    session->hw_pix_fmt = attach_device(session->ctx, decoder, device);
    // Registered before opening: the format callback may run as soon as the codec is open.
    if (!session_table_add(SESSION_VIDEO_DECODER, session->ctx, session))
        SKLOG_E("decoder %p was existed", (void *)session->ctx);
    session->packet = av_packet_alloc();
    session->sw_frame = av_frame_alloc();
    // receive_frame uses hw_frame whenever it exists, so hw_frame is allocated only for sessions
    // that have a device.
    if (session->hw_pix_fmt != AV_PIX_FMT_NONE)
        session->hw_frame = av_frame_alloc();
    bool frames_ok = session->packet && session->sw_frame &&
                     (session->hw_pix_fmt == AV_PIX_FMT_NONE || session->hw_frame);
    // frames_ok is tested first, so open_context never runs with missing frames. The log line
    // below tells the two failure causes apart.
    if (!frames_ok || !open_context(session->ctx, decoder, param)) {
        if (!frames_ok)
            SKLOG_E("av_frame_alloc failed");
        // The entry is keyed by ctx, so it must be removed before free_session frees the context.
        session_table_remove(SESSION_VIDEO_DECODER, session->ctx);
        free_session(session);
        return nullptr;
    }
    return session;
}

int video_decoder_destroy(video_session_s *session)
{
    if (!session) {
        SKLOG_E("vdec handle is null");
        return -1;
    }
    // avcodec_free_context in free_session nulls session->ctx. Removing the entry first lets the
    // table still find it under the live context pointer.
    session_table_remove(SESSION_VIDEO_DECODER, session->ctx);
    free_session(session);
    return 0;
}
