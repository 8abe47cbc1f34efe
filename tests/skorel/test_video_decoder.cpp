/*
 * test_video_decoder.cpp - the video decoder session against the ffmpeg command line:
 * streams are coded by ffmpeg at test time, split into access units here, decoded one unit
 * per call, and each picture is compared with ffmpeg's own decoding of the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ffmpeg_cli.h"
#include "skorel.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 10;

struct Nal {
    size_t begin; // at its start code
    size_t end;
    const uint8_t *payload; // after the start code
};

std::vector<Nal> split_nals(const std::vector<uint8_t> &s)
{
    std::vector<Nal> nals;
    size_t i = 0;
    while (i + 3 <= s.size()) {
        bool sc4 = i + 4 <= s.size() && !s[i] && !s[i + 1] && !s[i + 2] && s[i + 3] == 1;
        bool sc3 = !s[i] && !s[i + 1] && s[i + 2] == 1;
        if (!sc3 && !sc4) {
            ++i;
            continue;
        }
        if (!nals.empty())
            nals.back().end = i;
        nals.push_back({i, s.size(), s.data() + i + (sc4 ? 4 : 3)});
        i += sc4 ? 4 : 3;
    }
    return nals;
}

// Whether the unit is a picture slice, and whether it starts a new picture / is a
// parameter set or prefix unit that opens the next access unit.
void classify(uint32_t codec, const uint8_t *p, bool *vcl, bool *opens)
{
    if (codec == SKOREL_CODEC_H264) {
        int type = p[0] & 0x1f;
        *vcl = type >= 1 && type <= 5;
        *opens = *vcl ? (p[1] & 0x80) != 0 : (type >= 6 && type <= 9);
    } else {
        int type = (p[0] >> 1) & 0x3f;
        *vcl = type < 32;
        *opens = *vcl ? (p[2] & 0x80) != 0 : (type >= 32 && type <= 39);
    }
}

// Access units of an Annex-B stream; parameter sets travel with the picture they precede.
std::vector<std::vector<uint8_t>> split_access_units(uint32_t codec, const std::vector<uint8_t> &s)
{
    std::vector<std::vector<uint8_t>> units;
    bool has_vcl = false;
    for (const Nal &nal : split_nals(s)) {
        bool vcl = false, opens = false;
        classify(codec, nal.payload, &vcl, &opens);
        if (units.empty() || (opens && has_vcl)) {
            units.emplace_back();
            has_vcl = false;
        }
        has_vcl = has_vcl || vcl;
        units.back().insert(units.back().end(), s.begin() + (long)nal.begin,
                            s.begin() + (long)nal.end);
    }
    return units;
}

struct StreamCase {
    const char *name;
    uint32_t codec;
    const char *encoder; // ffmpeg options coding the camera-like stream (no B pictures)
    const char *device;
    const char *warning; // the one WARN line expected, or "" for none
};

constexpr const char X264[] = "-c:v libx264 -bf 0 -f h264";
constexpr const char X265[] = "-c:v libx265 -x265-params bframes=0:log-level=error -f hevc";

// FFmpeg knows the dxva2 type by name everywhere, but its Linux decoders have no dxva2
// configuration; "bogus" is no device type at all. Both decode in software.
const StreamCase kStreams[] = {
    {"h264", SKOREL_CODEC_H264, X264, "", ""},
    {"h264_none", SKOREL_CODEC_H264, X264, "none", ""},
    {"h264_dxva2", SKOREL_CODEC_H264, X264, "dxva2", "h264 decoder does not support device dxva2"},
    {"h264_bogus", SKOREL_CODEC_H264, X264, "bogus", "find no h264 decoder support device bogus"},
    {"h265", SKOREL_CODEC_H265, X265, "", ""},
    {"h265_dxva2", SKOREL_CODEC_H265, X265, "dxva2", "hevc decoder does not support device dxva2"},
};

class VideoDecode : public testing::TestWithParam<StreamCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        stream_ = dir_.file("stream.es");
        ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(kWidth) + "x" +
                               std::to_string(kHeight) + ":rate=25 -frames:v " +
                               std::to_string(kFrames) + " -pix_fmt yuv420p " +
                               GetParam().encoder + " " + stream_));
        units_ = split_access_units(GetParam().codec, read_file(stream_));
        ASSERT_EQ(units_.size(), (size_t)kFrames);
    }
    skorel_handle create()
    {
        skorel_vdec_param_s p{};
        p.codec = GetParam().codec;
        p.width = kWidth;
        p.height = kHeight;
        snprintf(p.device, sizeof p.device, "%s", GetParam().device);
        return skorel_create_video_decoder(&p);
    }
    ScratchDir dir_;
    std::string stream_;
    std::vector<std::vector<uint8_t>> units_;
};

// Compares the picture's planes with one yuv420p frame of ffmpeg's output.
void expect_same_yuv(const skorel_video_frame_s &f, const uint8_t *ref, int index)
{
    const int widths[3] = {kWidth, kWidth / 2, kWidth / 2};
    const int heights[3] = {kHeight, kHeight / 2, kHeight / 2};
    const int strides[3] = {f.linesize0, f.linesize1, f.linesize1};
    for (int plane = 0; plane < 3; ++plane) {
        const auto *src = reinterpret_cast<const uint8_t *>((uintptr_t)f.data[plane]);
        ASSERT_NE(src, nullptr);
        for (int y = 0; y < heights[plane]; ++y, ref += widths[plane]) {
            ASSERT_EQ(memcmp(src + (size_t)y * strides[plane], ref, (size_t)widths[plane]), 0)
                << "picture " << index << " plane " << plane << " row " << y;
        }
    }
}

TEST_P(VideoDecode, PicturesMatchFfmpeg)
{
    ASSERT_TRUE(run_ffmpeg("-i " + stream_ + " -f rawvideo -pix_fmt yuv420p " +
                           dir_.file("ref.yuv")));
    std::vector<uint8_t> ref = read_file(dir_.file("ref.yuv"));
    const size_t picture_bytes = (size_t)kWidth * kHeight * 3 / 2;
    ASSERT_EQ(ref.size(), picture_bytes * kFrames);

    LogCapture log;
    skorel_handle dec = create();
    ASSERT_NE(dec, nullptr);
    int decoded = 0;
    for (size_t i = 0; i < units_.size(); ++i) {
        skorel_video_frame_s f;
        int rc = skorel_decoder_video_frame(dec, units_[i].data(), (uint32_t)units_[i].size(),
                                            i == 0, 1000 + i, &f, nullptr);
        if (rc == -1)
            continue; // the decoder wants more input before its next picture
        ASSERT_EQ(f.width, kWidth);
        ASSERT_EQ(f.height, kHeight);
        EXPECT_EQ(f.user, 1000 + i); // one packet in, its own picture out
        expect_same_yuv(f, ref.data() + picture_bytes * (size_t)decoded, decoded);
        ++decoded;
    }
    EXPECT_EQ(decoded, kFrames);
    EXPECT_EQ(skorel_destroy_video_decoder(dec), 0);
    const std::string warning = GetParam().warning;
    EXPECT_EQ(log.count("[WARN] [FFMPEG]"), warning.empty() ? 0 : 1);
    if (!warning.empty()) {
        EXPECT_EQ(log.count(warning), 1);
    }
    EXPECT_EQ(log.count("[ERROR]"), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoDecode, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase> &info) {
                             return std::string(info.param.name);
                         });

class RgbDecode : public VideoDecode {};

TEST_P(RgbDecode, RgbMatchesFfmpegBicubic)
{
    ASSERT_TRUE(run_ffmpeg("-i " + stream_ + " -f rawvideo -pix_fmt rgb24 -sws_flags bicubic " +
                           dir_.file("ref.rgb")));
    std::vector<uint8_t> ref = read_file(dir_.file("ref.rgb"));
    const size_t row = (size_t)kWidth * 3;
    ASSERT_EQ(ref.size(), row * kHeight * kFrames);

    skorel_handle dec = create();
    ASSERT_NE(dec, nullptr);
    int decoded = 0;
    for (size_t i = 0; i < units_.size(); ++i) {
        skorel_rgb_frame_s rgb;
        if (skorel_decoder_video_frame(dec, units_[i].data(), (uint32_t)units_[i].size(), i == 0,
                                       i, nullptr, &rgb) == -1)
            continue;
        ASSERT_NE(rgb.data, nullptr);
        ASSERT_EQ(rgb.width, kWidth);
        ASSERT_EQ(rgb.height, kHeight);
        ASSERT_EQ(rgb.linesize, kWidth * 3); // packed, 1-byte alignment
        EXPECT_EQ(rgb.user, i);
        const uint8_t *want = ref.data() + row * kHeight * (size_t)decoded;
        for (size_t b = 0; b < row * kHeight; ++b)
            ASSERT_NEAR(rgb.data[b], want[b], 2) << "picture " << decoded << " byte " << b;
        ++decoded;
    }
    EXPECT_EQ(decoded, kFrames);
    EXPECT_EQ(skorel_destroy_video_decoder(dec), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, RgbDecode, testing::Values(kStreams[0], kStreams[4]),
                         [](const testing::TestParamInfo<StreamCase> &info) {
                             return std::string(info.param.name);
                         });

struct BadVdecParam {
    const char *name;
    uint32_t codec;
    int width;
    int height;
};

const BadVdecParam kBadParams[] = {
    {"codec_0", 0, 320, 240},     {"codec_3", 3, 320, 240},   {"codec_g711", 33, 320, 240},
    {"width_0", 1, 0, 240},       {"height_negative", 2, 320, -1},
};

class VideoBadParam : public testing::TestWithParam<BadVdecParam> {};

TEST_P(VideoBadParam, Refused)
{
    LogCapture log;
    skorel_vdec_param_s p{};
    p.codec = GetParam().codec;
    p.width = GetParam().width;
    p.height = GetParam().height;
    EXPECT_EQ(skorel_create_video_decoder(&p), nullptr);
    EXPECT_EQ(log.count("invalid vdec param"), 1);
}

INSTANTIATE_TEST_SUITE_P(Params, VideoBadParam, testing::ValuesIn(kBadParams),
                         [](const testing::TestParamInfo<BadVdecParam> &info) {
                             return std::string(info.param.name);
                         });

// Fault 5: with B pictures the decoder gives pictures out in display order, later than
// their packets. Each picture carries the user value of the packet it came in, and the
// drain returns the pictures still held at the end.
TEST(VideoDecoderReorder, UserValueTravelsWithThePacket)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string stream = dir.file("bframes.h264");
    const int frames = 24;
    ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25 -frames:v " +
                           std::to_string(frames) +
                           " -pix_fmt yuv420p -c:v libx264 -bf 2 -b_strategy 0 -g 12 -f h264 " + stream));
    ASSERT_TRUE(run_ffmpeg("-i " + stream + " -f rawvideo -pix_fmt yuv420p " + dir.file("ref.yuv")));
    std::vector<uint8_t> ref = read_file(dir.file("ref.yuv"));
    const size_t picture_bytes = (size_t)kWidth * kHeight * 3 / 2;
    ASSERT_EQ(ref.size(), picture_bytes * frames);
    auto units = split_access_units(SKOREL_CODEC_H264, read_file(stream));
    ASSERT_EQ(units.size(), (size_t)frames);
    // The user value of the packet that codes display picture d: the slice's POC order is
    // not known here, so it is found from the pictures themselves below.
    skorel_vdec_param_s p{};
    p.codec = SKOREL_CODEC_H264;
    p.width = kWidth;
    p.height = kHeight;
    skorel_handle dec = skorel_create_video_decoder(&p);
    ASSERT_NE(dec, nullptr);
    std::vector<uint64_t> users;
    auto take = [&](const skorel_video_frame_s &f) {
        expect_same_yuv(f, ref.data() + picture_bytes * users.size(), (int)users.size());
        users.push_back(f.user);
    };
    for (size_t i = 0; i < units.size(); ++i) {
        skorel_video_frame_s f;
        if (skorel_decoder_video_frame(dec, units[i].data(), (uint32_t)units[i].size(),
                                       i == 0, 500 + i, &f, nullptr) == 0)
            take(f);
    }
    skorel_video_frame_s f;
    int rc;
    while ((rc = skorel_flush_video_decoder(dec, &f, nullptr)) == 0)
        take(f);
    EXPECT_EQ(rc, 1);
    ASSERT_EQ(users.size(), (size_t)frames) << "the drain returns every picture held back";
    // Every packet's value once; out of call order, since pictures were reordered.
    std::vector<uint64_t> sorted = users;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < frames; ++i)
        EXPECT_EQ(sorted[i], 500u + i);
    EXPECT_NE(sorted, users) << "no picture was reordered: the stream has no B pictures";
    // A picture decoded on its own from its packet (a key frame) has that packet's value.
    EXPECT_EQ(users[0], 500u);
    EXPECT_EQ(users[12], 500u + 12) << "the second key frame";
    // After the drain the decoder takes a new stream.
    ASSERT_EQ(skorel_decoder_video_frame(dec, units[0].data(), (uint32_t)units[0].size(), 1, 7,
                                         &f, nullptr) == 0 ||
                  skorel_flush_video_decoder(dec, &f, nullptr) == 0,
              true);
    EXPECT_EQ(f.user, 7u);
    EXPECT_EQ(skorel_destroy_video_decoder(dec), 0);
}

// Fault 6: a change of picture size makes a new RGB image and scaler.
TEST(VideoDecoderRgb, FollowsASizeChange)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<std::vector<uint8_t>> units;
    std::vector<std::string> refs;
    const char *sizes[] = {"320x240", "160x96"};
    for (int k = 0; k < 2; ++k) {
        std::string es = dir.file("s" + std::to_string(k) + ".h264");
        std::string rgb = dir.file("s" + std::to_string(k) + ".rgb");
        ASSERT_TRUE(run_ffmpeg(std::string("-f lavfi -i testsrc=size=") + sizes[k] +
                               ":rate=25 -frames:v 3 -pix_fmt yuv420p -c:v libx264 -bf 0 -f h264 " + es));
        ASSERT_TRUE(run_ffmpeg("-i " + es + " -f rawvideo -pix_fmt rgb24 -sws_flags bicubic " + rgb));
        auto u = split_access_units(SKOREL_CODEC_H264, read_file(es));
        ASSERT_EQ(u.size(), 3u);
        units.insert(units.end(), u.begin(), u.end());
    }
    skorel_vdec_param_s p{};
    p.codec = SKOREL_CODEC_H264;
    p.width = 320;
    p.height = 240;
    skorel_handle dec = skorel_create_video_decoder(&p);
    ASSERT_NE(dec, nullptr);
    std::vector<uint8_t> small = read_file(dir.file("s1.rgb"));
    ASSERT_EQ(small.size(), 160u * 96 * 3 * 3);
    int seen = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        skorel_rgb_frame_s rgb;
        if (skorel_decoder_video_frame(dec, units[i].data(), (uint32_t)units[i].size(),
                                       i % 3 == 0, i, nullptr, &rgb) != 0)
            continue;
        ASSERT_NE(rgb.data, nullptr) << "picture " << i;
        const bool second = i >= 3;
        EXPECT_EQ(rgb.width, second ? 160 : 320);
        EXPECT_EQ(rgb.height, second ? 96 : 240);
        EXPECT_EQ(rgb.linesize, rgb.width * 3);
        if (second) {
            const uint8_t *want = small.data() + (i - 3) * 160 * 96 * 3;
            for (size_t b = 0; b < 160u * 96 * 3; ++b)
                ASSERT_NEAR(rgb.data[b], want[b], 2) << "picture " << i << " byte " << b;
        }
        ++seen;
    }
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(skorel_destroy_video_decoder(dec), 0);
}

TEST(Library, InitLogsBuildVersion)
{
    LogCapture log;
    EXPECT_EQ(skorel_init(), 0);
    EXPECT_EQ(log.count("[INFO] [Skorel] ["), 1);
    EXPECT_EQ(log.count("skorel sdk build version "), 1);
    EXPECT_EQ(skorel_release(), 0);
}

TEST(VideoDecoder, InvalidCallsFail)
{
    LogCapture log;
    EXPECT_EQ(skorel_create_video_decoder(nullptr), nullptr);
    EXPECT_EQ(skorel_destroy_video_decoder(nullptr), -1);
    EXPECT_EQ(log.count("vdec handle is null"), 1);

    skorel_vdec_param_s p{SKOREL_CODEC_H264, 320, 240, "none"};
    skorel_handle dec = skorel_create_video_decoder(&p);
    ASSERT_NE(dec, nullptr);
    uint8_t bytes[8] = {0, 0, 0, 1, 0x09, 0xf0, 0, 0};
    skorel_video_frame_s f;
    skorel_rgb_frame_s rgb;
    EXPECT_EQ(skorel_decoder_video_frame(nullptr, bytes, 8, 1, 0, &f, &rgb), -1);
    EXPECT_EQ(skorel_decoder_video_frame(dec, nullptr, 8, 1, 0, &f, &rgb), -1);
    EXPECT_EQ(skorel_decoder_video_frame(dec, bytes, 0, 1, 0, &f, &rgb), -1);
    EXPECT_EQ(skorel_decoder_video_frame(dec, bytes, 8, 1, 0, nullptr, nullptr), -1);
    EXPECT_EQ(log.count("input param is invalid"), 4);
    // A unit without a picture: the decoder has nothing to give yet.
    EXPECT_EQ(skorel_decoder_video_frame(dec, bytes, 6, 1, 0, &f, nullptr), -1);
    EXPECT_EQ(f.data[0], 0u);
    EXPECT_EQ(skorel_destroy_video_decoder(dec), 0);
}

} // namespace
