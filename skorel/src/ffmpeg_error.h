/*
 * ffmpeg_error.h - FFmpeg's text for an error code, for log lines.
 */
#pragma once

extern "C" {
#include <libavutil/error.h>
}

inline const char *ffmpeg_error_text(int err, char *buf, int size)
{
    av_strerror(err, buf, (size_t)size);
    return buf;
}
