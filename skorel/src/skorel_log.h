/*
 * skorel_log.h - the library's log line and its sink.
 * Every unit defines LOG_TAG before including this header and logs with SKLOG_E/W/I/D.
 */
#pragma once

#include <cstddef>

enum skorel_log_level_e {
    SKOREL_LOG_ASSERT = 0,
    SKOREL_LOG_ERROR = 1,
    SKOREL_LOG_WARN = 2,
    SKOREL_LOG_INFO = 3,
    SKOREL_LOG_DEBUG = 4,
    SKOREL_LOG_VERBOSE = 5
};

// Receives one finished line (with its newline). Called under the log lock: it must not log.
typedef void (*skorel_log_sink_fn)(const char *line, size_t length, void *ctx);

// Builds "[level] [tag] [time] (file func:line) message\n" and hands it to the sink.
// Lines of different threads never mix. Messages longer than 32767 bytes are cut.
void skorel_log(int level, const char *tag, const char *file, const char *func, int line,
                const char *fmt, ...) __attribute__((format(printf, 6, 7)));

// The MP4 writer's path: the message text alone (at most 1023 characters), no decoration.
void skorel_log_plain(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (NULL restores the default, which writes to standard error).
void skorel_log_set_sink(skorel_log_sink_fn sink, void *ctx);

// Name printed for a level: levels above 5 print as "VERBOSE".
const char *skorel_log_level_name(int level);

#define SKLOG(level, ...) skorel_log(level, LOG_TAG, __FILE__, __func__, __LINE__, __VA_ARGS__)
#define SKLOG_E(...) SKLOG(SKOREL_LOG_ERROR, __VA_ARGS__)
#define SKLOG_W(...) SKLOG(SKOREL_LOG_WARN, __VA_ARGS__)
#define SKLOG_I(...) SKLOG(SKOREL_LOG_INFO, __VA_ARGS__)
#define SKLOG_D(...) SKLOG(SKOREL_LOG_DEBUG, __VA_ARGS__)
