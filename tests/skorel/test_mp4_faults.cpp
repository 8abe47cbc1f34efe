// test_mp4_faults.cpp: recording faults of the MP4 writer, each with a small
// recording judged by ffprobe and the ffmpeg command line: one time origin for the file,
// write failures reported, every frame split into its NAL units, H.265 tracks only with
// VPS, SPS and PPS, the sample table, and the smaller items (SPS count, empty samples, the
// last sample's length, backward stamps, a single audio block).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "annexb.h"
#include "mp4_decoder_config.h"
#include "mp4_track.h"
#include "skorel.h"
#include "test_mp4_support.h"

using namespace mp4test;

namespace {

constexpr uint32_t kAudioBlock = 320; // 40 ms of 8 kHz G.711

skorel_mp4_video_param_t video_param(bool hevc)
{
    return {hevc ? SKOREL_MP4_VIDEO_H265 : SKOREL_MP4_VIDEO_H264, 320, 240};
}

skorel_mp4_audio_param_t audio_param()
{
    return {SKOREL_MP4_AUDIO_ALAW, 8000, 16, 1};
}

int write_frame(skorel_mp4_writer_t *w, const std::vector<uint8_t> &bytes, int64_t t, bool key)
{
    return skorel_write_mp4_video(w, bytes.data(), static_cast<uint32_t>(bytes.size()), t, key);
}

// Fault 1: a recording that joins the stream mid-GOP. Audio flows from the start, video
// only from the next key frame; both run on one clock, so in the file the video starts
// 280 ms after the audio, where it was in time.
class Mp4Sync : public ::testing::TestWithParam<unsigned> {};

TEST_P(Mp4Sync, LaterTrackStartsLaterInTheFile)
{
    const uint32_t flags = GetParam();
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 40, 10);
    std::vector<uint8_t> audio = make_g711(dir, "alaw", 2);
    ASSERT_EQ(frames.size(), 40u);
    std::string file = dir.path("sync.mp4");
    auto vp = video_param(false);
    auto ap = audio_param();
    skorel_mp4_writer_t *w = skorel_create_mp4_file_ex(file.c_str(), &vp, &ap, flags);
    ASSERT_NE(w, nullptr);
    size_t written = 0;
    for (int i = 3; i < 40; ++i) {
        int64_t t = 7000 + i * 40;
        int rc = write_frame(w, frames[i].bytes, t, frames[i].key);
        EXPECT_EQ(rc, i < 10 ? SKOREL_MP4_NOT_READY : SKOREL_MP4_OK) << i;
        ASSERT_EQ(skorel_write_mp4_audio(w, audio.data() + written, kAudioBlock, t), 0);
        written += kAudioBlock;
    }
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    // The audio track came first: stream 0.
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.codec_type"], "audio");
    EXPECT_EQ(p["streams.stream.1.codec_type"], "video");
    std::vector<double> at = packet_times(file, 0), vt = packet_times(file, 1);
    ASSERT_EQ(vt.size(), 30u);
    ASSERT_EQ(at.size(), 37u);
    // Video frame 10 came 7 audio blocks after the first audio block.
    EXPECT_NEAR(vt.front() - at.front(), 0.280, 0.0005);
    EXPECT_NEAR(vt.back() - at.back(), 0.0, 0.0005);
    EXPECT_EQ(decode_errors(file), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, Mp4Sync, ::testing::Values(0u, SKOREL_MP4_FRAGMENTED),
                         [](const auto &info) { return info.param ? "fragmented" : "plain"; });

// Fault 2: a file size limit (the same errors as a full disk) fails the write calls and
// close, with the errno kept; the process gets SIGXFSZ, which a recorder ignores.
TEST(Mp4Failure, FileSizeLimitIsReported)
{
    TempDir dir;
    std::string file = dir.path("limited.mp4");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        auto ap = audio_param();
        skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), nullptr, &ap);
        if (!w)
            _exit(10);
        std::vector<uint8_t> block(kAudioBlock, 0xD5);
        int first_fail = -1;
        for (int i = 0; i < 10000; ++i) { // 3.2 MB
            int rc = skorel_write_mp4_audio(w, block.data(), kAudioBlock, i * 40);
            if (rc != 0 && first_fail < 0)
                first_fail = i;
            if (first_fail >= 0 && rc != SKOREL_MP4_FAILED)
                _exit(11); // a failure must stay
        }
        if (first_fail < 0)
            _exit(12);
        if (skorel_mp4_file_error(w) != EFBIG)
            _exit(13);
        if (skorel_close_mp4_file(w) != SKOREL_MP4_FAILED)
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Fault 3: frames with 3-byte start codes, several slices and access unit delimiters are
// stored NAL unit by NAL unit: every picture decodes as it does from the raw stream.
struct SplitCase {
    const char *name;
    bool hevc;
    bool short_codes;
    const char *extra;
};

class Mp4NalSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Mp4NalSplit, EveryFrameDecodesLikeTheRawStream)
{
    const SplitCase &c = GetParam();
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, c.hevc, 50, 25, "320x240", c.extra);
    ASSERT_EQ(frames.size(), 50u);
    std::string file = dir.path("split.mp4");
    auto vp = video_param(c.hevc);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> bytes = c.short_codes ? short_start_codes(frames[i].bytes) : frames[i].bytes;
        ASSERT_EQ(write_frame(w, bytes, i * 40, frames[i].key), 0) << i;
    }
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    EXPECT_EQ(decode_errors(file), "");
    std::vector<std::string> ours = frame_md5s(file);
    std::vector<std::string> ref = frame_md5s(dir.path(c.hevc ? "video.h265" : "video.h264"));
    ASSERT_EQ(ref.size(), 50u);
    EXPECT_EQ(ours, ref);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Mp4NalSplit,
    ::testing::Values(SplitCase{"h264_3byte", false, true, ""},
                      SplitCase{"h264_slices_aud", false, false, "-x264-params slices=4:aud=1"},
                      SplitCase{"h264_slices_3byte", false, true, "-x264-params slices=3"},
                      SplitCase{"h265_3byte", true, true, ""},
                      SplitCase{"h265_slices", true, false, "-slices 3"}),
    [](const auto &info) { return std::string(info.param.name); });

// The parameter sets of the first key frame put in front of the later key frames, as a
// camera repeats them.
void repeat_sets(std::vector<Frame> &frames)
{
    std::vector<uint8_t> sets = drop_units(frames[0].bytes, true, {16, 17, 18, 19, 20, 21, 39, 40});
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].key)
            frames[i].bytes.insert(frames[i].bytes.begin(), sets.begin(), sets.end());
    }
}

// Fault 4: an H.265 key frame without a VPS does not create the track.
TEST(Mp4Hevc, TrackWaitsForVpsSpsAndPps)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, true, 30, 10);
    ASSERT_EQ(frames.size(), 30u);
    ASSERT_TRUE(frames[0].key && frames[10].key);
    repeat_sets(frames);
    std::string file = dir.path("vps.mp4");
    auto vp = video_param(true);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 30; ++i) {
        std::vector<uint8_t> bytes = frames[i].bytes;
        if (i == 0)
            bytes = drop_units(bytes, true, {32}); // no VPS in the first key frame
        EXPECT_EQ(write_frame(w, bytes, i * 40, frames[i].key), i < 10 ? SKOREL_MP4_NOT_READY : 0) << i;
    }
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.codec_name"], "hevc");
    EXPECT_EQ(p["streams.stream.0.nb_frames"], "20");
    EXPECT_EQ(decode_errors(file), "");
    EXPECT_EQ(frame_md5s(file).size(), 20u);
}

// Fault 4: sets that arrive in different frames count once all have been seen.
TEST(Mp4Hevc, SetsFromEarlierFramesCount)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, true, 20, 10);
    ASSERT_EQ(frames.size(), 20u);
    std::string file = dir.path("split_sets.mp4");
    auto vp = video_param(true);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    // The VPS alone in a frame of its own, then a key frame with SPS and PPS only.
    std::vector<uint8_t> vps_only = drop_units(frames[0].bytes, true, {33, 34, 19, 20, 21, 39, 40});
    EXPECT_EQ(write_frame(w, vps_only, 0, false), SKOREL_MP4_NOT_READY);
    EXPECT_EQ(write_frame(w, drop_units(frames[0].bytes, true, {32}), 0, true), 0);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(write_frame(w, frames[i].bytes, i * 40, frames[i].key), 0) << i;
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    EXPECT_EQ(decode_errors(file), "");
    EXPECT_EQ(frame_md5s(file).size(), 20u);
}

// Fault 7: the table grows without moving what it holds, and no call pays for the length
// of the recording.
TEST(Mp4SampleTable, GrowsWithoutCopying)
{
    skorel::mp4::Track t;
    t.add_sample({0, 1, true, 0});
    const skorel::mp4::Sample *first = &t.samples.front();
    for (int i = 1; i < 2000000; ++i)
        t.add_sample({0, 1, true, i});
    EXPECT_EQ(first, &t.samples.front());
    EXPECT_EQ(t.samples.size(), 2000000u);
}

TEST(Mp4SampleTable, LongAudioTrackHasNoSlowCall)
{
    TempDir dir;
    std::string file = dir.path("long.mp4");
    auto ap = audio_param();
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), nullptr, &ap);
    ASSERT_NE(w, nullptr);
    uint8_t block[8] = {0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5};
    using Clock = std::chrono::steady_clock;
    double slowest = 0;
    for (int i = 0; i < 2000000; ++i) { // 24 hours of 40 ms blocks would be 2.16 million
        auto start = Clock::now();
        ASSERT_EQ(skorel_write_mp4_audio(w, block, sizeof block, int64_t{i} * 40), 0);
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    // The old table copied itself every 1024 entries (single calls up to 0.9 s).
    EXPECT_LT(slowest, 0.25);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.nb_frames"], "2000000");
}

// Fault 8: at most 31 SPS fit avcC's 5-bit count.
TEST(Mp4Small, AvccKeepsAtMost31Sps)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 1, 25);
    ASSERT_EQ(frames.size(), 1u);
    std::vector<skorel::mp4::NalUnit> units =
        skorel::mp4::split_annexb(frames[0].bytes.data(), frames[0].bytes.size());
    std::vector<skorel::mp4::NalUnit> many;
    for (const auto &u : units) {
        if ((u.data[0] & 0x1F) == 7)
            many.insert(many.end(), 32, u);
        else
            many.push_back(u);
    }
    auto sets = skorel::mp4::collect_avc_parameter_sets(many);
    EXPECT_EQ(sets.sps.size(), 31u);
    std::vector<uint8_t> record;
    ASSERT_TRUE(skorel::mp4::build_avcc(sets, &record));
    EXPECT_EQ(record[5], 0xE0 | 31);
}

// Fault 8: frames without any NAL unit are refused and store nothing.
TEST(Mp4Small, EmptyFramesAreRefused)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 5, 25);
    ASSERT_EQ(frames.size(), 5u);
    std::string file = dir.path("empty.mp4");
    auto vp = video_param(false);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    const std::vector<uint8_t> code4 = {0, 0, 0, 1}, zeros = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(write_frame(w, code4, 0, true), SKOREL_MP4_FAILED);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(write_frame(w, frames[i].bytes, i * 40, frames[i].key), 0);
        EXPECT_EQ(write_frame(w, code4, i * 40 + 20, false), SKOREL_MP4_FAILED);
        EXPECT_EQ(write_frame(w, zeros, i * 40 + 30, true), SKOREL_MP4_FAILED);
    }
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.nb_frames"], "5");
    EXPECT_EQ(decode_errors(file), "");
}

// Fault 8: a stamp that goes backwards or repeats moves 1 ms past the previous sample; the
// samples after it keep their own times.
TEST(Mp4Small, BackwardStampsAreClamped)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 6, 25);
    ASSERT_EQ(frames.size(), 6u);
    std::string file = dir.path("backward.mp4");
    auto vp = video_param(false);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    const int64_t stamps[] = {0, 40, 80, 60, 60, 200};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(write_frame(w, frames[i].bytes, 1000 + stamps[i], frames[i].key), 0);
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    std::vector<double> t = packet_times(file, 0);
    std::vector<double> want = {0, 0.040, 0.080, 0.081, 0.082, 0.200};
    ASSERT_EQ(t.size(), want.size());
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i], want[i], 0.0005) << i;
    // Frames 1 ms apart: ffmpeg's null output would merge them at its guessed frame rate, so
    // ffprobe decodes them: six pictures at their times, no error.
    std::string decoded = capture("ffprobe -v error -show_entries frame=pts_time -of csv=p=0 '" +
                                  file + "' 2>&1");
    std::string times;
    for (char ch : decoded) {
        if (ch != ',' && !(ch == '\n' && (times.empty() || times.back() == '\n')))
            times += ch;
    }
    EXPECT_EQ(times, "0.000000\n0.040000\n0.080000\n0.081000\n0.082000\n0.200000\n");
}

// Fault 8: one audio block plays for as long as its samples last.
TEST(Mp4Small, SingleAudioBlockPlays)
{
    TempDir dir;
    std::vector<uint8_t> audio = make_g711(dir, "alaw", 1);
    std::string file = dir.path("one_block.mp4");
    auto ap = audio_param();
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), nullptr, &ap);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(skorel_write_mp4_audio(w, audio.data(), kAudioBlock, 500), 0);
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.duration"], "0.040000");
    // 320 samples of 16 bits come out of the decoder.
    std::string pcm = dir.path("one_block.raw");
    ASSERT_EQ(run("ffmpeg -nostdin -v error -y -i '" + file + "' -f s16le '" + pcm + "'"), 0);
    EXPECT_EQ(read_file(pcm).size(), 2u * kAudioBlock);
}

// Fault 8: the last video sample lasts as long as the one before it.
TEST(Mp4Small, LastSampleLastsLikeThePreviousOne)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 4, 25);
    ASSERT_EQ(frames.size(), 4u);
    std::string file = dir.path("last.mp4");
    auto vp = video_param(false);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(write_frame(w, frames[i].bytes, i * 100, frames[i].key), 0);
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.duration"], "0.400000");
}

} // namespace
