/*
 * log.cpp - the log writer: one formatted line per event, sent to the sink under one
 * process-wide lock. Standard error stands in for the debugger output channel.
 */
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// Bounds both the formatted message and the whole line; longer text is truncated.
constexpr size_t kLineMax = 32768;

std::mutex g_log_lock;
zepl_log_sink_fn g_sink = nullptr;
void *g_sink_ctx = nullptr;
// Both buffers are shared by every call and touched only while g_log_lock is held.
char g_message[kLineMax];
char g_line[kLineMax];

void default_sink(const char *line, size_t length, void *)
{
    fwrite(line, 1, length, stderr);
}

// Keeps the text after the last '/' or '\\', so "src\\a/b.cpp" gives "b.cpp".
const char *base_name(const char *path)
{
    if (!path)
        return "";
    const char *name = path;
    for (const char *p = path; *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

} // namespace

const char *zepl_log_level_name(int level)
{
    static const char *const names[] = {"ASSERT", "ERROR", "WARN", "INFO", "DEBUG", "VERBOSE"};
    // Out-of-range levels are printed as VERBOSE.
    if (level < 0 || level > 5)
        return "VERBOSE";
    return names[level];
}

void zepl_log(int level, const char *tag, const char *file, const char *func, int line,
              const char *fmt, ...)
{
    std::lock_guard<std::mutex> guard(g_log_lock);

    va_list args;
    va_start(args, fmt);
    vsnprintf(g_message, sizeof g_message, fmt, args);
    va_end(args);

    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

    // The newline is the last conversion, so a truncated line loses it.
    int n = snprintf(g_line, sizeof g_line, "[%s] [%s] [%s] (%s %s:%d) %s%s",
                     zepl_log_level_name(level), tag ? tag : "", stamp, base_name(file),
                     func ? func : "", line, g_message, "\n");
    // snprintf returns the untruncated length. A 40000-byte result is clamped to 32767, and an
    // encoding error gives 0.
    size_t length = n < 0 ? 0 : (size_t)n >= sizeof g_line ? sizeof g_line - 1 : (size_t)n;
    // The sink and its context are read under the lock, so a concurrent zepl_log_set_sink cannot
    // pair one sink with another's context. The default sink gets a null context.
    zepl_log_sink_fn sink = g_sink ? g_sink : default_sink;
    sink(g_line, length, g_sink ? g_sink_ctx : nullptr);
}

void zepl_log_set_sink(zepl_log_sink_fn sink, void *ctx)
{
    std::lock_guard<std::mutex> guard(g_log_lock);
    g_sink = sink;
    g_sink_ctx = ctx;
}

extern "C" ZEPL_API void ZEPL_SetLogSink(zepl_log_cb sink, void *ctx)
{
    zepl_log_set_sink(sink, ctx);
}
