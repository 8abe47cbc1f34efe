/*
 * skorel_log.cpp - the log writer: one formatted line per event, sent to the sink under one
 * process-wide lock. Standard error stands in for the debugger output channel.
 */
#include "skorel_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// Caps include the terminator: at most 32767 and 1023 characters reach the sink.
constexpr size_t kLineMax = 32768;
constexpr size_t kPlainMax = 1024;

// Statically initialised so that logging before skorel_init or after skorel_release is safe.
std::mutex g_log_lock;
// Null selects default_sink.
skorel_log_sink_fn g_sink = nullptr;
void *g_sink_ctx = nullptr;
// These shared buffers are used only under g_log_lock, which keeps 32 KiB lines off the caller's
// stack.
char g_message[kLineMax];
char g_line[kLineMax];

void default_sink(const char *line, size_t length, void *)
{
    fwrite(line, 1, length, stderr);
}

// Both separators are cut, so Windows and Unix paths print only the file name.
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

// snprintf returns the untruncated length. Example: 40000 with size 32768 gives 32767, the bytes
// actually in the buffer, and a negative error gives 0. A cut line loses its newline.
size_t clamp_length(int n, size_t size)
{
    if (n < 0)
        return 0;
    return (size_t)n >= size ? size - 1 : (size_t)n;
}

void emit_locked(const char *text, size_t length)
{
    // ctx is passed only to a custom sink.
    skorel_log_sink_fn sink = g_sink ? g_sink : default_sink;
    sink(text, length, g_sink ? g_sink_ctx : nullptr);
}

} // namespace

const char *skorel_log_level_name(int level)
{
    static const char *const names[] = {"ASSERT", "ERROR", "WARN", "INFO", "DEBUG", "VERBOSE"};
    // Negative levels also print as VERBOSE.
    if (level < 0 || level > 5)
        return "VERBOSE";
    return names[level];
}

void skorel_log(int level, const char *tag, const char *file, const char *func, int line,
                const char *fmt, ...)
{
    // The lock is taken before formatting because g_message and g_line are shared.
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

    // The message is already capped by g_message, and the whole line is capped again here.
    int n = snprintf(g_line, sizeof g_line, "[%s] [%s] [%s] (%s %s:%d) %s%s",
                     skorel_log_level_name(level), tag ? tag : "", stamp, base_name(file),
                     func ? func : "", line, g_message, "\n");
    emit_locked(g_line, clamp_length(n, sizeof g_line));
}

void skorel_log_plain(const char *fmt, ...)
{
    char text[kPlainMax];
    va_list args;
    va_start(args, fmt);
    // Formatting goes into a stack buffer before locking, so only the sink call is serialised.
    int n = vsnprintf(text, sizeof text, fmt, args);
    va_end(args);

    std::lock_guard<std::mutex> guard(g_log_lock);
    emit_locked(text, clamp_length(n, sizeof text));
}

void skorel_log_set_sink(skorel_log_sink_fn sink, void *ctx)
{
    // A line being emitted under the lock finishes with the old sink.
    std::lock_guard<std::mutex> guard(g_log_lock);
    g_sink = sink;
    g_sink_ctx = ctx;
}
