// test_mp4_fragmented.cpp: fragmented recordings (SKOREL_MP4_FRAGMENTED): the box layout,
// a whole recording read back by ffprobe and decoded by ffmpeg, audio only, and a
// recording process killed with SIGKILL that still plays up to its last whole fragment.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "skorel.h"
#include "test_mp4_support.h"

using namespace mp4test;

namespace {

// One block per 40 ms frame: 8000 one-byte G.711 samples a second times 0.04 s gives 320 bytes, so
// block i starts at byte i * 320 of the audio buffer.
constexpr uint32_t kAudioBlock = 320;

// Top-level box types in file order.
std::vector<std::string> top_level_boxes(const std::vector<uint8_t> &f)
{
    // Walks the boxes by their 32-bit big-endian size, starting at offset 0; the loop stops when
    // fewer than 8 bytes remain for a header.
    std::vector<std::string> types;
    size_t pos = 0;
    while (pos + 8 <= f.size()) {
        uint64_t size = (uint64_t{f[pos]} << 24) | (f[pos + 1] << 16) | (f[pos + 2] << 8) | f[pos + 3];
        types.emplace_back(reinterpret_cast<const char *>(&f[pos + 4]), 4);
        // Sizes 0 and 1 (box runs to end of file, or a 64-bit size follows) are below 8; the type
        // is still recorded, but the walk stops rather than stepping by a wrong size or looping
        // forever on 0.
        if (size < 8)
            break;
        pos += size;
    }
    return types;
}

struct FragCase {
    const char *name;
    bool hevc;
};

class Mp4Fragmented : public ::testing::TestWithParam<FragCase> {};

TEST_P(Mp4Fragmented, WholeRecordingReadsBack)
{
    const bool hevc = GetParam().hevc;
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, hevc, 50, 10);
    std::vector<uint8_t> audio = make_g711(dir, "alaw", 2);
    ASSERT_EQ(frames.size(), 50u);
    std::string file = dir.path("frag.mp4");
    skorel_mp4_video_param_t vp = {hevc ? SKOREL_MP4_VIDEO_H265 : SKOREL_MP4_VIDEO_H264, 320, 240};
    skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ALAW, 8000, 16, 1};
    skorel_mp4_writer_t *w = skorel_create_mp4_file_ex(file.c_str(), &vp, &ap, SKOREL_MP4_FRAGMENTED);
    ASSERT_NE(w, nullptr);
    uint64_t video_bytes = 0;
    // Each step writes one frame and one audio block with the same stamp, i * 40 ms, so both
    // tracks run on one clock.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(skorel_write_mp4_video(w, frames[i].bytes.data(),
                                         static_cast<uint32_t>(frames[i].bytes.size()), i * 40,
                                         frames[i].key), 0);
        ASSERT_EQ(skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, i * 40), 0);
        video_bytes += frames[i].bytes.size();
    }
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    std::vector<std::string> boxes = top_level_boxes(read_file(file));
    // ftyp, moov, then a moof/mdat pair per GOP of 10 frames.
    std::vector<std::string> want = {"ftyp", "moov"};
    // 50 frames with a key frame every 10 give five GOPs, one moof/mdat pair each.
    for (int i = 0; i < 5; ++i)
        want.insert(want.end(), {"moof", "mdat"});
    EXPECT_EQ(boxes, want);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.codec_name"], hevc ? "hevc" : "h264");
    EXPECT_EQ(p["streams.stream.1.codec_name"], "pcm_alaw");
    // Comparing stored packet bytes with the input frame bytes shows each frame is stored whole.
    EXPECT_EQ(packet_bytes(file, 0), video_bytes);
    EXPECT_EQ(packet_bytes(file, 1), audio.size());
    EXPECT_EQ(packet_times(file, 0).size(), 50u);
    EXPECT_EQ(decode_errors(file), "");
    EXPECT_EQ(frame_md5s(file), frame_md5s(dir.path(hevc ? "video.h265" : "video.h264")));
    // 50 frames of 40 ms give 2.0 s.
    EXPECT_NEAR(std::stod(p["format.duration"]), 2.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4Fragmented,
                         ::testing::Values(FragCase{"h264", false}, FragCase{"h265", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Mp4FragmentedAudio, OneFragmentPerSecond)
{
    TempDir dir;
    std::vector<uint8_t> audio = make_g711(dir, "mulaw", 3);
    std::string file = dir.path("audio.mp4");
    skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ULAW, 8000, 16, 1};
    skorel_mp4_writer_t *w = skorel_create_mp4_file_ex(file.c_str(), nullptr, &ap, SKOREL_MP4_FRAGMENTED);
    ASSERT_NE(w, nullptr);
    // 75 blocks of 40 ms make 3 s, which the expected layout splits into three fragments.
    for (int i = 0; i < 75; ++i)
        ASSERT_EQ(skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, i * 40), 0);
    ASSERT_EQ(skorel_close_mp4_file(w), 0);
    std::vector<std::string> boxes = top_level_boxes(read_file(file));
    EXPECT_EQ(boxes, (std::vector<std::string>{"ftyp", "moov", "moof", "mdat", "moof", "mdat", "moof", "mdat"}));
    EXPECT_EQ(packet_bytes(file, 0), audio.size());
    EXPECT_EQ(decode_errors(file), "");
}

// A recording process killed with SIGKILL in the middle of its fourth GOP: the three whole
// fragments before it are read by ffprobe and decode without an error.
TEST(Mp4FragmentedCrash, KilledRecordingPlaysToItsLastFragment)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 40, 10);
    std::vector<uint8_t> audio = make_g711(dir, "alaw", 2);
    ASSERT_EQ(frames.size(), 40u);
    std::string file = dir.path("killed.mp4");
    int ready[2];
    // The pipe lets the parent kill the child only after all 35 writes have returned, so the kill
    // never lands partway through them.
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each side closes the pipe end it does not use; with the parent's write end closed, read
        // returns 0 if the child exits early, and the assertion fails instead of hanging.
        close(ready[0]);
        skorel_mp4_video_param_t vp = {SKOREL_MP4_VIDEO_H264, 320, 240};
        skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ALAW, 8000, 16, 1};
        skorel_mp4_writer_t *w = skorel_create_mp4_file_ex(file.c_str(), &vp, &ap, SKOREL_MP4_FRAGMENTED);
        if (!w)
            _exit(1);
        // Key frames arrive at 0, 10, 20 and 30; frames 30 to 34 begin a fourth GOP that no later
        // key frame closes.
        for (int i = 0; i < 35; ++i) {
            skorel_write_mp4_video(w, frames[i].bytes.data(),
                                   static_cast<uint32_t>(frames[i].bytes.size()), i * 40, frames[i].key);
            skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, i * 40);
        }
        char c = 'r';
        if (write(ready[1], &c, 1) != 1)
            _exit(2);
        // Waiting here keeps the child from running exit code or closing the writer, so the file
        // holds only what the writer had already written.
        for (;;)
            pause(); // killed here, never closed
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught or ignored.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFSIGNALED separates this death from the child's own _exit(1) or _exit(2) failures.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Fragments end before the key frames 10, 20 and 30: 30 frames and 30 audio blocks.
    EXPECT_EQ(packet_times(file, 0).size(), 30u);
    EXPECT_EQ(packet_times(file, 1).size(), 30u);
    std::string errors = decode_errors(file);
    EXPECT_EQ(errors, "");
    std::vector<std::string> ours = frame_md5s(file);
    std::vector<std::string> ref = frame_md5s(dir.path("video.h264"));
    ASSERT_EQ(ours.size(), 30u);
    // The recovered pictures must match the first 30 pictures of the raw stream, in order.
    EXPECT_EQ(ours, std::vector<std::string>(ref.begin(), ref.begin() + 30));
}

} // namespace
