/*
 * test_g711.cpp - the G.711 encoder and decoder sessions against the ffmpeg command line:
 * our coded bytes equal ffmpeg's coding of the same PCM, our samples equal ffmpeg's
 * decoding of the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ffmpeg_cli.h"
#include "skorel.h"

namespace {

struct G711Case {
    const char *name;
    uint32_t codec;
    const char *format; // ffmpeg's raw G.711 muxer name
    int rate;
    int channels;
};

// Both companding laws, a rate other than 8000 Hz, and a stereo case.
const G711Case kCases[] = {
    {"alaw_8k_mono", SKOREL_CODEC_G711A, "alaw", 8000, 1},
    {"mulaw_8k_mono", SKOREL_CODEC_G711U, "mulaw", 8000, 1},
    {"alaw_16k_mono", SKOREL_CODEC_G711A, "alaw", 16000, 1},
    {"mulaw_8k_stereo", SKOREL_CODEC_G711U, "mulaw", 8000, 2},
};

class G711Test : public testing::TestWithParam<G711Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        const G711Case &c = GetParam();
        // Loud noise reaches every segment of both companding curves; 10 frames of 40 ms.
        std::string pcm = dir_.file("pcm.raw");
        // A fixed seed makes the noise, and so the expected bytes, the same on every run.
        ASSERT_TRUE(run_ffmpeg("-f lavfi -i anoisesrc=a=0.9:seed=7:r=" + std::to_string(c.rate) +
                               " -t 0.4 -ac " + std::to_string(c.channels) + " -f s16le " + pcm));
        pcm_ = read_file(pcm);
        // rate × 2 bytes × channels × 0.4 s: 8000 Hz mono is 6400 bytes, 8000 Hz stereo is 12800.
        ASSERT_EQ(pcm_.size(), (size_t)c.rate * 2 * c.channels * 4 / 10);
    }
    skorel_audio_param_s param() const
    {
        const G711Case &c = GetParam();
        // 16 bits per sample, matching the s16le PCM.
        return skorel_audio_param_s{c.codec, c.rate, 16, c.channels};
    }
    std::string raw_opts() const
    {
        const G711Case &c = GetParam();
        // Raw files carry no header, so ffmpeg needs the rate and channels given on each side.
        return "-ar " + std::to_string(c.rate) + " -ac " + std::to_string(c.channels);
    }
    ScratchDir dir_;
    std::vector<uint8_t> pcm_;
};

TEST_P(G711Test, EncoderMatchesFfmpeg)
{
    const G711Case &c = GetParam();
    ASSERT_TRUE(run_ffmpeg("-f s16le " + raw_opts() + " -i " + dir_.file("pcm.raw") + " -f " +
                           c.format + " " + dir_.file("ref.g711")));
    std::vector<uint8_t> expected = read_file(dir_.file("ref.g711"));

    skorel_audio_param_s p = param();
    skorel_handle enc = skorel_create_audio_encoder(&p);
    ASSERT_NE(enc, nullptr);
    // 8000 / 25 = 320 samples, so 640 bytes mono, and 1280 at 16000 Hz or in stereo. Every case's
    // PCM is exactly 10 such frames, so no call gets a short frame.
    size_t frame_bytes = (size_t)c.rate / 25 * 2 * c.channels; // 40 ms of 16-bit samples
    std::vector<uint8_t> coded;
    for (size_t off = 0; off < pcm_.size(); off += frame_bytes) {
        skorel_audio_frame_s out;
        ASSERT_EQ(skorel_encoder_audio_frame(enc, pcm_.data() + off, (uint32_t)frame_bytes, off,
                                             &out), (int)frame_bytes); // all of it used
        // One code byte per 16-bit sample: half the input.
        ASSERT_EQ(out.size, frame_bytes / 2);
        // out.user echoes the value passed in, here the offset.
        EXPECT_EQ(out.user, off);
        coded.insert(coded.end(), out.data, out.data + out.size);
    }
    EXPECT_EQ(coded, expected);
    EXPECT_EQ(skorel_destroy_audio_encoder(enc), 0);
}

TEST_P(G711Test, DecoderMatchesFfmpeg)
{
    const G711Case &c = GetParam();
    std::string coded_path = dir_.file("in.g711");
    ASSERT_TRUE(run_ffmpeg("-f s16le " + raw_opts() + " -i " + dir_.file("pcm.raw") + " -f " +
                           c.format + " " + coded_path));
    // The reference samples come from ffmpeg decoding the same coded file the decoder gets.
    ASSERT_TRUE(run_ffmpeg("-f " + std::string(c.format) + " " + raw_opts() + " -i " +
                           coded_path + " -f s16le " + dir_.file("ref.raw")));
    std::vector<uint8_t> coded = read_file(coded_path);
    std::vector<uint8_t> expected = read_file(dir_.file("ref.raw"));

    skorel_audio_param_s p = param();
    skorel_handle dec = skorel_create_audio_decoder(&p);
    ASSERT_NE(dec, nullptr);
    // 8000 Hz mono is 3200 coded bytes, or 20 chunks; 16000 Hz mono is 6400 bytes, or 40 chunks;
    // stereo is 6400 bytes in 320-byte chunks, or 20. std::min would cut a short last chunk.
    const size_t chunk = 160 * (size_t)c.channels; // 20 ms at 8000 Hz, as cameras send
    std::vector<uint8_t> samples;
    for (size_t off = 0; off < coded.size(); off += chunk) {
        size_t n = std::min(chunk, coded.size() - off);
        skorel_audio_frame_s out;
        // The decoder returns 0 on success, unlike the encoder, which returns the bytes used.
        ASSERT_EQ(skorel_decoder_audio_frame(dec, coded.data() + off, (uint32_t)n, 7, &out), 0);
        // Each code byte becomes one 16-bit sample.
        ASSERT_EQ(out.size, n * 2);
        EXPECT_EQ(out.user, 7u);
        samples.insert(samples.end(), out.data, out.data + out.size);
    }
    EXPECT_EQ(samples, expected);
    EXPECT_EQ(skorel_destroy_audio_decoder(dec), 0);
}

// Names the instances, e.g. Codecs/G711Test.EncoderMatchesFfmpeg/alaw_8k_mono.
INSTANTIATE_TEST_SUITE_P(Codecs, G711Test, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<G711Case> &info) {
                             return std::string(info.param.name);
                         });

TEST(G711, ShortInputIsPaddedWithSilence)
{
    skorel_audio_param_s p{SKOREL_CODEC_G711A, 8000, 16, 1};
    skorel_handle enc = skorel_create_audio_encoder(&p);
    ASSERT_NE(enc, nullptr);
    // 640 bytes of 0x40 are 320 samples of 0x4040, exactly one frame, so all of it is used.
    std::vector<uint8_t> loud(640, 0x40);
    skorel_audio_frame_s out;
    ASSERT_EQ(skorel_encoder_audio_frame(enc, loud.data(), (uint32_t)loud.size(), 0, &out), 640);
    // 2 bytes used, the rest of the 40 ms is silence.
    ASSERT_EQ(skorel_encoder_audio_frame(enc, loud.data(), 2, 0, &out), 2);
    ASSERT_EQ(out.size, 320u);
    // Starts at 1 because byte 0 codes the one loud sample passed.
    for (size_t i = 1; i < out.size; ++i)
        ASSERT_EQ(out.data[i], 0xd5) << i; // A-law code of 0
    EXPECT_EQ(skorel_destroy_audio_encoder(enc), 0);
}

TEST(G711, LongInputTellsHowMuchWasUsed)
{
    skorel_audio_param_s p{SKOREL_CODEC_G711U, 8000, 16, 1};
    skorel_handle enc = skorel_create_audio_encoder(&p);
    ASSERT_NE(enc, nullptr);
    // 1000 bytes: 640 go in now and 360 in the second call, which still yields a full 320-byte
    // frame.
    std::vector<uint8_t> pcm(1000, 0x10);
    skorel_audio_frame_s out;
    // One 40 ms frame (640 bytes) per call: the caller passes the other 360 next time.
    ASSERT_EQ(skorel_encoder_audio_frame(enc, pcm.data(), (uint32_t)pcm.size(), 0, &out), 640);
    EXPECT_EQ(out.size, 320u);
    ASSERT_EQ(skorel_encoder_audio_frame(enc, pcm.data() + 640, 360, 1, &out), 360);
    EXPECT_EQ(out.size, 320u);
    EXPECT_EQ(skorel_destroy_audio_encoder(enc), 0);
}

struct BadParam {
    const char *name;
    skorel_audio_param_s param;
};

// One bad field each: 8-bit samples, an unknown codec number, a video codec, zero rate, zero
// channels.
const BadParam kBadParams[] = {
    {"eight_bits", {SKOREL_CODEC_G711A, 8000, 8, 1}},
    {"codec_35", {35, 8000, 16, 1}},
    {"codec_h264", {SKOREL_CODEC_H264, 8000, 16, 1}},
    {"rate_0", {SKOREL_CODEC_G711U, 0, 16, 1}},
    {"channels_0", {SKOREL_CODEC_G711U, 8000, 16, 0}},
};

class G711BadParam : public testing::TestWithParam<BadParam> {};

TEST_P(G711BadParam, Refused)
{
    // The capture is installed before the calls, so it sees their log lines; each refused create
    // logs exactly one error line.
    LogCapture log;
    EXPECT_EQ(skorel_create_audio_decoder(&GetParam().param), nullptr);
    EXPECT_EQ(skorel_create_audio_encoder(&GetParam().param), nullptr);
    EXPECT_EQ(log.count("[ERROR] [FFMPEG]"), 2);
    EXPECT_EQ(log.count("invalid adec param"), 1);
    EXPECT_EQ(log.count("invalid aenc param"), 1);
}

INSTANTIATE_TEST_SUITE_P(Params, G711BadParam, testing::ValuesIn(kBadParams),
                         [](const testing::TestParamInfo<BadParam> &info) {
                             return std::string(info.param.name);
                         });

TEST(G711, InvalidCallsFail)
{
    LogCapture log;
    // Null parameters and null handles are refused with nullptr or -1.
    EXPECT_EQ(skorel_create_audio_decoder(nullptr), nullptr);
    EXPECT_EQ(skorel_destroy_audio_decoder(nullptr), -1);
    EXPECT_EQ(skorel_destroy_audio_encoder(nullptr), -1);
    EXPECT_EQ(log.count("adec handle is null"), 1);
    EXPECT_EQ(log.count("aenc handle is null"), 1);

    skorel_audio_param_s p{SKOREL_CODEC_G711U, 8000, 16, 1};
    skorel_handle dec = skorel_create_audio_decoder(&p);
    skorel_handle enc = skorel_create_audio_encoder(&p);
    ASSERT_NE(dec, nullptr);
    ASSERT_NE(enc, nullptr);
    uint8_t byte = 0xff;
    skorel_audio_frame_s out;
    // Null handle, null data, zero length and null output on the decoder, plus zero length and
    // null data on the encoder: six calls, six log lines.
    EXPECT_EQ(skorel_decoder_audio_frame(nullptr, &byte, 1, 0, &out), -1);
    EXPECT_EQ(skorel_decoder_audio_frame(dec, nullptr, 1, 0, &out), -1);
    EXPECT_EQ(skorel_decoder_audio_frame(dec, &byte, 0, 0, &out), -1);
    EXPECT_EQ(skorel_decoder_audio_frame(dec, &byte, 1, 0, nullptr), -1);
    EXPECT_EQ(skorel_encoder_audio_frame(enc, &byte, 0, 0, &out), -1);
    EXPECT_EQ(skorel_encoder_audio_frame(enc, nullptr, 2, 0, &out), -1);
    EXPECT_EQ(log.count("input param is invalid"), 6);
    EXPECT_EQ(skorel_destroy_audio_decoder(dec), 0);
    EXPECT_EQ(skorel_destroy_audio_encoder(enc), 0);
}

} // namespace
