// test_mp4_large.cpp: a recording with more than 4 GiB of media: the free box and the mdat
// header become one 64-bit mdat header and the chunk offsets are written as co64.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstring>
#include <string>

#include "skorel.h"
#include "test_mp4_support.h"

using namespace mp4test;

namespace {

constexpr uint64_t kBlock = 16u << 20;                 // one audio sample, reused
constexpr uint64_t kMedia = (4ull << 30) + (96u << 20); // a little past 4 GiB
constexpr uint64_t kNeedFree = 5ull << 30;

uint64_t be(const std::vector<uint8_t> &b, size_t pos, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[pos + i];
    return v;
}

std::vector<uint8_t> read_range(const std::string &path, uint64_t pos, size_t len)
{
    std::vector<uint8_t> out(len);
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    fseeko(f, static_cast<off_t>(pos), SEEK_SET);
    out.resize(std::fread(out.data(), 1, len, f));
    std::fclose(f);
    return out;
}

TEST(Mp4Large, SixtyFourBitMdatAndCo64)
{
    struct statvfs fs {};
    if (statvfs("/tmp", &fs) != 0 || uint64_t{fs.f_bavail} * fs.f_frsize < kNeedFree)
        GTEST_SKIP() << "less than 5 GiB free in /tmp";
    TempDir dir;
    std::vector<Frame> frames = make_video(dir, false, 25, 25);
    ASSERT_EQ(frames.size(), 25u);
    std::string file = dir.path("large.mp4");
    skorel_mp4_video_param_t vp = {SKOREL_MP4_VIDEO_H264, 320, 240};
    skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ALAW, 8000, 16, 1};
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, &ap);
    ASSERT_NE(w, nullptr);
    std::vector<uint8_t> block(kBlock, 0xD5);
    uint64_t media = 0;
    int samples = 0;
    // Video between audio blocks breaks the chunks, so late chunks start beyond 4 GiB.
    for (; media < kMedia; ++samples) {
        const Frame &f = frames[samples % frames.size()];
        ASSERT_EQ(skorel_write_mp4_video(w, f.bytes.data(), static_cast<uint32_t>(f.bytes.size()),
                                         samples * 40, f.key), 0);
        ASSERT_EQ(skorel_write_mp4_audio(w, block.data(), kBlock, samples * 40), 0);
        media += f.bytes.size() + kBlock;
    }
    skorel_close_mp4_file(w);

    std::vector<uint8_t> head = read_range(file, 32, 16);
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ(be(head, 0, 4), 1u); // size 1: largesize follows
    EXPECT_EQ(std::string(head.begin() + 4, head.begin() + 8), "mdat");
    EXPECT_EQ(be(head, 8, 8), media + 16);

    // moov follows the media: find the last audio chunk offset in its co64 box.
    std::vector<uint8_t> moov = read_range(file, 48 + media, 1 << 20);
    std::string text(moov.begin(), moov.end());
    EXPECT_EQ(text.substr(4, 4), "moov");
    size_t co64 = text.rfind("co64");
    ASSERT_NE(co64, std::string::npos);
    uint64_t entries = be(moov, co64 + 8, 4);
    EXPECT_EQ(entries, static_cast<uint64_t>(samples));
    uint64_t last = be(moov, co64 + 12 + 8 * (entries - 1), 8);
    EXPECT_EQ(last, 48 + media - kBlock);
    EXPECT_GT(last, 0xFFFFFFFFull);

    auto p = probe(file);
    EXPECT_EQ(p["format.nb_streams"], "2");
    EXPECT_EQ(p["streams.stream.0.codec_name"], "h264");
    EXPECT_EQ(p["streams.stream.0.nb_frames"], std::to_string(samples));
    EXPECT_EQ(p["streams.stream.1.codec_name"], "pcm_alaw");
    EXPECT_EQ(p["format.size"], std::to_string(48 + media + moov.size()));
}

} // namespace
