// test_mp4.cpp: recordings written through skorel_write_mp4_* from streams encoded at test
// time, read back with ffprobe and decoded with the ffmpeg command line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "skorel.h"
#include "test_mp4_support.h"

using namespace mp4test;

namespace {

// 40 ms per frame: 25 frames per second.
constexpr int kFrameMs = 40;
// 8000 samples/s × 0.04 s = 320 one-byte samples.
constexpr uint32_t kAudioBlock = 320; // 40 ms of 8 kHz G.711

skorel_mp4_video_param_t video_param(bool hevc)
{
    // 320×240 is the size the probes below expect for stream 0.
    return {hevc ? SKOREL_MP4_VIDEO_H265 : SKOREL_MP4_VIDEO_H264, 320, 240};
}

skorel_mp4_audio_param_t audio_param(bool alaw, int rate = 8000)
{
    // 16-bit PCM in, mono; the rate defaults to 8000 Hz.
    return {alaw ? SKOREL_MP4_AUDIO_ALAW : SKOREL_MP4_AUDIO_ULAW, rate, 16, 1};
}

struct RecordingCase {
    const char *name;
    bool hevc;
    bool alaw;
};

class Mp4Recording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(Mp4Recording, ReadBackByFfprobeAndDecodes)
{
    const RecordingCase &c = GetParam();
    TempDir dir;
    // 50 frames of 40 ms and 50 audio blocks: 2 s of each, as the size checks confirm.
    std::vector<Frame> frames = make_video(dir, c.hevc, 50, 25);
    std::vector<uint8_t> audio = make_g711(dir, c.alaw ? "alaw" : "mulaw", 2);
    ASSERT_EQ(frames.size(), 50u);
    ASSERT_EQ(audio.size(), 50u * kAudioBlock);

    std::string file = dir.path("rec.mp4");
    auto vp = video_param(c.hevc);
    auto ap = audio_param(c.alaw);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, &ap);
    ASSERT_NE(w, nullptr);
    uint64_t video_bytes = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Audio time stamps begin 1 s after the video's, on the same clock.
        int64_t t = static_cast<int64_t>(i) * kFrameMs;
        ASSERT_EQ(skorel_write_mp4_video(w, frames[i].bytes.data(),
                                         static_cast<uint32_t>(frames[i].bytes.size()), 5000 + t,
                                         frames[i].key), 0);
        // One 320-byte audio block goes in after each video frame.
        ASSERT_EQ(skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, 6000 + t), 0);
        video_bytes += frames[i].bytes.size();
    }
    skorel_close_mp4_file(w);

    // Fields come back as flat keys such as streams.stream.0.width.
    auto p = probe(file);
    EXPECT_EQ(p["format.nb_streams"], "2");
    EXPECT_EQ(p["streams.stream.0.codec_name"], c.hevc ? "hevc" : "h264");
    EXPECT_EQ(p["streams.stream.0.width"], "320");
    EXPECT_EQ(p["streams.stream.0.height"], "240");
    EXPECT_EQ(p["streams.stream.0.nb_frames"], "50");
    // The decoder configuration record must describe the stream as ffmpeg's own copy does.
    std::string ref = dir.path("ref.mp4");
    // The reference is ffmpeg's stream copy of the same elementary stream; HEVC gets the hvc1 tag,
    // so codec_tag_string is compared against that tag.
    ASSERT_EQ(run("ffmpeg -v error -y -i '" + dir.path(c.hevc ? "video.h265" : "video.h264") +
                  "' -c copy " + (c.hevc ? "-tag:v hvc1 '" : "'") + ref + "'"), 0);
    auto r = probe(ref);
    for (const char *field : {"profile", "level", "pix_fmt", "codec_tag_string"})
        EXPECT_EQ(p[std::string("streams.stream.0.") + field], r[std::string("streams.stream.0.") + field])
            << field;
    // One time origin for the file: the video's first stamp (5000). Each sample lasts to
    // the next, the last as long as the one before: 50 x 40 ms.
    EXPECT_EQ(p["streams.stream.0.duration"], "2.000000");
    EXPECT_EQ(p["streams.stream.0.start_time"], "0.000000");
    EXPECT_EQ(p["streams.stream.1.codec_name"], c.alaw ? "pcm_alaw" : "pcm_mulaw");
    EXPECT_EQ(p["streams.stream.1.sample_rate"], "8000");
    EXPECT_EQ(p["streams.stream.1.channels"], "1");
    // The audio's stamps begin 1 s after the video's: it starts 1 s into the file (an
    // empty edit), not at 0 beside the video.
    EXPECT_EQ(p["streams.stream.1.duration"], "2.000000");
    EXPECT_EQ(p["streams.stream.1.start_time"], "1.000000");
    std::vector<double> vt = packet_times(file, 0), at = packet_times(file, 1);
    ASSERT_FALSE(vt.empty());
    ASSERT_FALSE(at.empty());
    // The first packets are 1 s apart within half a millisecond, checked on packet times as well
    // as on the stream fields.
    EXPECT_NEAR(at.front() - vt.front(), 1.0, 0.0005);
    // Audio ends at 1 s + 2 s = 3 s, which sets the file's length.
    EXPECT_EQ(p["format.duration"], "3.000000");
    // Every frame byte passed in is counted in stream 0's packets, and every audio byte in stream
    // 1's.
    EXPECT_EQ(packet_bytes(file, 0), video_bytes);
    EXPECT_EQ(packet_bytes(file, 1), audio.size());
    // An empty string means a full ffmpeg decode reported nothing.
    EXPECT_EQ(decode_errors(file), "");
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4Recording,
                         ::testing::Values(RecordingCase{"h264_alaw", false, true},
                                           RecordingCase{"h264_ulaw", false, false},
                                           RecordingCase{"h265_alaw", true, true},
                                           RecordingCase{"h265_ulaw", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Mp4Writer, ThreeFramesLast120Ms)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 3, 25);
    ASSERT_EQ(frames.size(), 3u);
    std::string file = dir.path("three.mp4");
    auto vp = video_param(false);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    // Stamps 0, 40 and 80 ms.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(skorel_write_mp4_video(w, frames[i].bytes.data(),
                                         static_cast<uint32_t>(frames[i].bytes.size()), i * 40,
                                         frames[i].key), 0);
    skorel_close_mp4_file(w);
    auto p = probe(file);
    EXPECT_EQ(p["format.nb_streams"], "1");
    EXPECT_EQ(p["streams.stream.0.nb_frames"], "3");
    // Sample deltas 40, 40 and the last as long as the one before: 120 ms.
    EXPECT_EQ(p["streams.stream.0.duration"], "0.120000");
    EXPECT_EQ(p["format.duration"], "0.120000");
    EXPECT_EQ(decode_errors(file), "");
}

TEST(Mp4Writer, WaitsForKeyFrameWithParameterSets)
{
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 30, 10);
    ASSERT_EQ(frames.size(), 30u);
    std::string file = dir.path("late.mp4");
    auto vp = video_param(false);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, nullptr);
    ASSERT_NE(w, nullptr);
    // Join the stream mid-GOP: frames 3..9 cannot be stored before the key frame 10.
    for (int i = 3; i < 30; ++i) {
        // Frames refused with NOT_READY leave the writer usable: frames 10..29 are all accepted.
        int expected = i < 10 ? SKOREL_MP4_NOT_READY : SKOREL_MP4_OK;
        EXPECT_EQ(skorel_write_mp4_video(w, frames[i].bytes.data(),
                                         static_cast<uint32_t>(frames[i].bytes.size()),
                                         1000 + i * 40, frames[i].key), expected) << "frame " << i;
    }
    skorel_close_mp4_file(w);
    auto p = probe(file);
    // Frames 10..29: 20 stored.
    EXPECT_EQ(p["streams.stream.0.nb_frames"], "20");
    // The origin is frame 10's stamp, 1000 + 10 × 40 = 1400 ms, so the stored video starts at 0;
    // 20 × 40 ms = 0.8 s.
    EXPECT_EQ(p["streams.stream.0.start_time"], "0.000000");
    EXPECT_EQ(p["streams.stream.0.duration"], "0.800000");
    EXPECT_EQ(p["format.duration"], "0.800000");
    EXPECT_EQ(decode_errors(file), "");
}

// Top-level box types in file order.
std::vector<std::string> top_level_boxes(const std::vector<uint8_t> &f)
{
    std::vector<std::string> types;
    size_t pos = 0;
    // Reads each box's 32-bit big-endian size and its four-letter type; stops when fewer than 8
    // bytes remain or after 16 boxes.
    while (pos + 8 <= f.size() && types.size() < 16) {
        uint64_t size = (uint64_t{f[pos]} << 24) | (f[pos + 1] << 16) | (f[pos + 2] << 8) | f[pos + 3];
        types.emplace_back(reinterpret_cast<const char *>(&f[pos + 4]), 4);
        // A size under 8 cannot be stepped over, so the walk ends; in MP4, 0 means the box runs to
        // the end of the file and 1 means a 64-bit size follows.
        if (size < 8)
            break;
        // A size past the end of the file ends the loop at the next check.
        pos += size;
    }
    return types;
}

TEST(Mp4Writer, AudioOnlyFile)
{
    TempDir dir;
    // 25 blocks of 320 bytes: 1 s of 8 kHz μ-law.
    std::vector<uint8_t> audio = make_g711(dir, "mulaw", 1);
    ASSERT_EQ(audio.size(), 25u * kAudioBlock);
    std::string file = dir.path("audio.mp4");
    auto ap = audio_param(false);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), nullptr, &ap);
    ASSERT_NE(w, nullptr);
    uint8_t dummy[4] = {0, 0, 0, 1};
    // No video parameters were given, so any video write fails.
    EXPECT_EQ(skorel_write_mp4_video(w, dummy, 4, 0, 1), SKOREL_MP4_FAILED);
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, i * 40), 0);
    skorel_close_mp4_file(w);
    // ftyp, then free, the media in mdat, and moov last.
    EXPECT_EQ(top_level_boxes(read_file(file)),
              (std::vector<std::string>{"ftyp", "free", "mdat", "moov"}));
    auto p = probe(file);
    EXPECT_EQ(p["format.nb_streams"], "1");
    EXPECT_EQ(p["streams.stream.0.codec_type"], "audio");
    EXPECT_EQ(p["streams.stream.0.codec_name"], "pcm_mulaw");
    // 25 × 40 ms = 1 s.
    EXPECT_EQ(p["streams.stream.0.duration"], "1.000000");
    EXPECT_EQ(p["format.duration"], "1.000000");
    EXPECT_EQ(packet_bytes(file, 0), audio.size());
    EXPECT_EQ(decode_errors(file), "");
}

// field is rate × 65536 when the rate fits in 16 bits, and 0 otherwise, as the 96000 case expects.
struct RateCase {
    int rate;
    uint32_t field; // samplerate of the audio sample entry, 16.16
};

class Mp4SampleRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(Mp4SampleRate, SampleEntryRate)
{
    TempDir dir;
    std::string file = dir.path("rate.mp4");
    auto ap = audio_param(true, GetParam().rate);
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), nullptr, &ap);
    ASSERT_NE(w, nullptr);
    // 0xD5 is the A-law code of 0: five blocks of silence.
    std::vector<uint8_t> block(kAudioBlock, 0xD5);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(skorel_write_mp4_audio(w, block.data(), kAudioBlock, i * 40), 0);
    skorel_close_mp4_file(w);

    std::vector<uint8_t> f = read_file(file);
    // The sample entry sits in moov, after the media bytes.
    size_t at = std::string(f.begin() + 48 + 5 * kAudioBlock, f.end()).find("alaw");
    ASSERT_NE(at, std::string::npos);
    // find gives the type field, 4 bytes into the entry, so entry + 32 is type + 28; the rate is
    // read big-endian from there.
    size_t rate = 48 + 5 * kAudioBlock + at + 28; // entry start + 32
    ASSERT_LE(rate + 4, f.size());
    uint32_t v = (uint32_t{f[rate]} << 24) | (f[rate + 1] << 16) | (f[rate + 2] << 8) | f[rate + 3];
    EXPECT_EQ(v, GetParam().field);
    auto p = probe(file);
    EXPECT_EQ(p["streams.stream.0.codec_name"], "pcm_alaw");
    EXPECT_EQ(p["streams.stream.0.channels"], "1");
}

// 8000 << 16 = 524288000; 65535 is the largest rate with a 16-bit integer part.
INSTANTIATE_TEST_SUITE_P(Rates, Mp4SampleRate,
                         ::testing::Values(RateCase{8000, 8000u << 16}, RateCase{65535, 65535u << 16},
                                           RateCase{96000, 0}));

struct CreateCase {
    const char *path;
    bool video_ok;
    bool audio_ok;
    bool expect_writer;
};

class Mp4Create : public ::testing::TestWithParam<CreateCase> {};

TEST_P(Mp4Create, InvalidArguments)
{
    TempDir dir;
    const CreateCase &c = GetParam();
    // nullptr passes a null path, "" passes an empty one, and anything else passes a path inside
    // the temp folder.
    std::string path = c.path ? (std::strlen(c.path) ? dir.path(c.path) : "") : "";
    // Codec 7 is an unknown video codec and 0 channels an invalid audio setting. Per the cases
    // below, a writer is made when at least one stream is valid and the file opens.
    skorel_mp4_video_param_t vp = {c.video_ok ? SKOREL_MP4_VIDEO_H264 : 7u, 320, 240};
    skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ALAW, 8000, 16, c.audio_ok ? 1 : 0};
    skorel_mp4_writer_t *w = skorel_create_mp4_file(c.path ? path.c_str() : nullptr, &vp, &ap);
    EXPECT_EQ(w != nullptr, c.expect_writer);
    if (w) {
        uint8_t block[8] = {};
        // Audio writes succeed only on a valid audio stream; video with null data always fails.
        EXPECT_EQ(skorel_write_mp4_audio(w, block, 8, 0), c.audio_ok ? 0 : SKOREL_MP4_FAILED);
        EXPECT_EQ(skorel_write_mp4_video(w, nullptr, 8, 0, 1), SKOREL_MP4_FAILED);
    }
    // Also called when w is null, which close accepts and answers with SKOREL_MP4_FAILED.
    skorel_close_mp4_file(w);
}

// Null and empty paths, both streams invalid, one valid stream each way, and a folder that does
// not exist.
INSTANTIATE_TEST_SUITE_P(Cases, Mp4Create,
                         ::testing::Values(CreateCase{nullptr, true, true, false},
                                           CreateCase{"", true, true, false},
                                           CreateCase{"a.mp4", false, false, false},
                                           CreateCase{"b.mp4", false, true, true},
                                           CreateCase{"c.mp4", true, false, true},
                                           CreateCase{"no/such/dir.mp4", true, true, false}));

TEST(Mp4Writer, WriteFailureIsSticky)
{
    // /dev/full accepts the open but fails every write once the buffer spills.
    auto ap = audio_param(true);
    skorel_mp4_writer_t *w = skorel_create_mp4_file("/dev/full", nullptr, &ap);
    ASSERT_NE(w, nullptr);
    // 4 MiB in one call, so the write reaches /dev/full within this call.
    std::vector<uint8_t> big(4u << 20, 0xD5);
    EXPECT_EQ(skorel_write_mp4_audio(w, big.data(), static_cast<uint32_t>(big.size()), 0),
              SKOREL_MP4_FAILED);
    // skorel_mp4_file_error gives the errno of the failed write: ENOSPC from /dev/full.
    EXPECT_EQ(skorel_mp4_file_error(w), ENOSPC);
    uint8_t small[8] = {};
    // An 8-byte block still fails: after one failed write the writer refuses every write, and
    // close reports it too.
    EXPECT_EQ(skorel_write_mp4_audio(w, small, sizeof small, 40), SKOREL_MP4_FAILED);
    EXPECT_EQ(skorel_close_mp4_file(w), SKOREL_MP4_FAILED);
}

TEST(Mp4Writer, FailureInTheLastBufferIsReportedByClose)
{
    // Small writes stay in the buffer; the failure shows when close writes them out.
    auto ap = audio_param(true);
    skorel_mp4_writer_t *w = skorel_create_mp4_file("/dev/full", nullptr, &ap);
    ASSERT_NE(w, nullptr);
    uint8_t block[320] = {};
    // 320 bytes stay buffered, so this write succeeds.
    EXPECT_EQ(skorel_write_mp4_audio(w, block, sizeof block, 0), 0);
    EXPECT_EQ(skorel_close_mp4_file(w), SKOREL_MP4_FAILED);
}

TEST(Mp4Writer, NullWriter)
{
    uint8_t b[4] = {0, 0, 0, 1};
    // Each entry point answers a null writer with SKOREL_MP4_FAILED.
    EXPECT_EQ(skorel_write_mp4_video(nullptr, b, 4, 0, 1), SKOREL_MP4_FAILED);
    EXPECT_EQ(skorel_write_mp4_audio(nullptr, b, 4, 0), SKOREL_MP4_FAILED);
    EXPECT_EQ(skorel_close_mp4_file(nullptr), SKOREL_MP4_FAILED);
}

} // namespace
