/*
 * log.h - the library's log line and its sink.
 * Every unit defines LOG_TAG before including this header and logs with ZLOG_E/W/I/D.
 */
#pragma once

#include <cstddef>

#include "zepl_sdk.h"

enum zepl_log_level_e {
    ZEPL_LOG_ASSERT = 0,
    ZEPL_LOG_ERROR = 1,
    ZEPL_LOG_WARN = 2,
    ZEPL_LOG_INFO = 3,
    ZEPL_LOG_DEBUG = 4,
    ZEPL_LOG_VERBOSE = 5
};

// Receives one finished line (with its newline). Called under the log lock: it must not log.
// The same type as the exported zepl_log_cb.
typedef zepl_log_cb zepl_log_sink_fn;

// Builds "[level] [tag] [time] (file func:line) message\n" and hands it to the sink.
// Lines of different threads never mix. Messages longer than 32767 bytes are cut.
void zepl_log(int level, const char *tag, const char *file, const char *func, int line,
              const char *fmt, ...) __attribute__((format(printf, 6, 7)));

// Replaces the sink (NULL restores the default, which writes to standard error). The
// exported ZEPL_SetLogSink does the same for callers outside the library.
void zepl_log_set_sink(zepl_log_sink_fn sink, void *ctx);

// Name printed for a level: levels above 5 print as "VERBOSE".
const char *zepl_log_level_name(int level);

#define ZLOG(level, ...) zepl_log(level, LOG_TAG, __FILE__, __func__, __LINE__, __VA_ARGS__)
#define ZLOG_E(...) ZLOG(ZEPL_LOG_ERROR, __VA_ARGS__)
#define ZLOG_W(...) ZLOG(ZEPL_LOG_WARN, __VA_ARGS__)
#define ZLOG_I(...) ZLOG(ZEPL_LOG_INFO, __VA_ARGS__)
#define ZLOG_D(...) ZLOG(ZEPL_LOG_DEBUG, __VA_ARGS__)
