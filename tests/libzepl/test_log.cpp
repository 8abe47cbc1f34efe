// The log line: format, level names, file names, length limit, lines from many threads, and
// the exported sink switch (ZEPL_SetLogSink) that callers outside the library use.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "log_capture.h"

namespace {

// The expected line holds, in order: bracketed level name, bracketed tag, bracketed date and time
// to the second, the file's base name with function and line in parentheses, then the
// printf-formatted message and one newline.
TEST(ZeplLog, LineFormat)
{
    LogCapture cap;
    zepl_log(ZEPL_LOG_INFO, "BC", "/src/libzepl/broadcast.cpp", "func", 42, "create socket %d on %s:%d", 7,
             "10.0.0.1", 5000);
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 1u);
    std::regex pattern(R"(\[INFO\] \[BC\] \[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \(broadcast\.cpp func:42\) )"
                       R"(create socket 7 on 10\.0\.0\.1:5000\n)");
    EXPECT_TRUE(std::regex_match(lines[0], pattern)) << lines[0];
}

struct LevelCase {
    int level;
    const char *name;
};

class ZeplLogLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ZeplLogLevel, Name)
{
    LogCapture cap;
    zepl_log(GetParam().level, "TC", "a.cpp", "f", 1, "x");
    ASSERT_EQ(cap.lines().size(), 1u);
    // rfind with start position 0 works as a starts-with test: it returns 0 only when the line
    // opens with the bracketed level name directly followed by the tag.
    EXPECT_EQ(cap.lines()[0].rfind(std::string("[") + GetParam().name + "] [TC]", 0), 0u) << cap.lines()[0];
}

// Levels 0 to 5 each have a name; level 9, past the last named level, still prints as VERBOSE
// instead of failing or printing garbage.
INSTANTIATE_TEST_SUITE_P(All, ZeplLogLevel,
                         ::testing::Values(LevelCase{0, "ASSERT"}, LevelCase{1, "ERROR"}, LevelCase{2, "WARN"},
                                           LevelCase{3, "INFO"}, LevelCase{4, "DEBUG"}, LevelCase{5, "VERBOSE"},
                                           LevelCase{9, "VERBOSE"}));

TEST(ZeplLog, OnlyTheLastPathComponentIsTheFile)
{
    LogCapture cap;
    // A path with backslashes must lose everything up to the last one, and a bare file name with
    // no separator must come out unchanged.
    zepl_log(1, "ZEPL", "C:\\work\\camtally\\libzepl\\zepl_sdk.c", "f", 3, "m");
    zepl_log(1, "ZEPL", "tcp_client.cpp", "f", 3, "m");
    auto lines = cap.lines();
    EXPECT_NE(lines[0].find("(zepl_sdk.c f:3)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("(tcp_client.cpp f:3)"), std::string::npos) << lines[1];
}

TEST(ZeplLog, LongMessagesAreCutNotOverrun)
{
    LogCapture cap;
    // 40000 characters exceed the line limit: the line must be cut to at most 32767 bytes yet keep
    // more than 32000, so the message is truncated rather than dropped.
    std::string big(40000, 'x');
    zepl_log(1, "ZEPL", "a.cpp", "f", 1, "%s", big.c_str());
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].size(), 32767u);
    EXPECT_GT(lines[0].size(), 32000u);
}

TEST(ZeplLog, LinesOfManyThreadsNeverMix)
{
    LogCapture cap;
    std::vector<std::thread> threads;
    // 4 threads times 200 lines gives the 800 expected lines; the thread index is passed both as
    // the line argument and in the message, so the backreference in the pattern catches a line
    // whose parts came from two threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                zepl_log(3, "TC", "a.cpp", "f", t, "thread %d line %d", t, i);
        });
    for (auto &th : threads)
        th.join();
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 800u);
    std::regex pattern(R"(\[INFO\] \[TC\] \[[^\]]+\] \(a\.cpp f:(\d)\) thread \1 line \d+\n)");
    for (const auto &l : lines)
        ASSERT_TRUE(std::regex_match(l, pattern)) << l;
}

// The sink receives the line, its length and the context pointer given to ZEPL_SetLogSink; it
// copies by length rather than up to a terminator.
void collectLine(const char *line, size_t length, void *ctx)
{
    auto *seen = static_cast<std::vector<std::string> *>(ctx);
    seen->emplace_back(line, length);
}

TEST(ZeplLog, TheExportedSinkTakesEveryLineUntilReplaced)
{
    std::vector<std::string> seen;
    ZEPL_SetLogSink(&collectLine, &seen);
    zepl_log(ZEPL_LOG_WARN, "TC", "a.cpp", "f", 1, "to the caller's sink");
    // A null sink switches output back to standard error, so the second line must reach stderr and
    // not the vector.
    ZEPL_SetLogSink(nullptr, nullptr);
    ::testing::internal::CaptureStderr();
    zepl_log(ZEPL_LOG_WARN, "TC", "a.cpp", "f", 2, "to standard error again");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("to the caller's sink\n"), std::string::npos) << seen[0];
    EXPECT_NE(err.find("(a.cpp f:2) to standard error again\n"), std::string::npos) << err;
}

} // namespace
