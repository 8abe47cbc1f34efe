// A device's stream rings without a camera: frames fed straight into the live frame handlers
// and read back with readFrame. Covers the record layout (and its encoding on its own),
// time-outs, a wake that ends a reader's wait, media switches, a full ring, a reader that
// stalls through far more frames than any fixed counter ceiling, and frames larger than the
// reader's buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "framerecord.h"
#include "lxzepl/ZEPLDevice.h"
#include "qt_log_capture.h"
#include "zepldevice_p.h"

namespace {

// Feeds frames straight into a device's stream handlers.
class LxStreamRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int ch = 0; ch < 2; ++ch)
            impl()->streams[ch].handle = handle(ch);
        impl()->streams[0].video_on = true;
        impl()->streams[1].video_on = true;
    }
    ZEPLDeviceImpl *impl() { return ZEPLDeviceImpl::of(dev_); }
    static ZEPL_HANDLE handle(int ch) { return reinterpret_cast<ZEPL_HANDLE>(0x1000 + ch); }
    void video(int ch, const std::vector<uint8_t> &data, int16_t key = 1)
    {
        wqp_video_frame_s f = {};
        f.data = data.data();
        f.length = (uint32_t)data.size();
        for (int i = 0; i < 6; ++i)
            f.attr16[i] = 10 + i;
        f.attr16[4] = key;
        f.attr64 = 123456789;
        impl()->onLiveVideoData(handle(ch), &f);
    }
    void audio(int ch, size_t n)
    {
        std::vector<uint8_t> data(n, 0xD5);
        wqp_audio_frame_s f = {data.data(), (uint32_t)n, 33, 8000, 1, 1, 42};
        impl()->onLiveAudioData(handle(ch), &f);
    }
    ZEPLDevice dev_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(3 << 20);
    _tag_wqp_frame_header *frame() { return reinterpret_cast<_tag_wqp_frame_header *>(buffer_.data()); }
};

TEST_F(LxStreamRing, FrameComesOutWithItsHeaderAndPadding)
{
    std::vector<uint8_t> data(13);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i + 1);
    video(0, data);
    EXPECT_EQ(impl()->streams[0].ring->used(), 56u + 13u + 3u);
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success);
    EXPECT_EQ(frame()->marker, ZEPL_FRAME_MARKER);
    EXPECT_EQ(frame()->data_length, 13u);
    EXPECT_EQ(frame()->padding, 3u);
    EXPECT_EQ(frame()->word1, 15u) << "the sixth attribute";
    EXPECT_EQ(frame()->words[0], 10u);
    EXPECT_EQ(frame()->words[4], 1u);
    EXPECT_EQ(frame()->attr64, 123456789u);
    EXPECT_EQ(0, memcmp(buffer_.data() + 48, data.data(), 13));
    EXPECT_EQ(impl()->streams[0].ring->used(), 0u);
}

TEST_F(LxStreamRing, ReadTimesOutWithoutTouchingTheBuffer)
{
    memset(buffer_.data(), 0xEE, 64);
    EXPECT_EQ(dev_.readFrame(SubStream, frame(), buffer_.size(), 50), LXt_Timeout);
    EXPECT_EQ(buffer_[0], 0xEE);
    EXPECT_EQ(dev_.readFrame(MainStream, nullptr, buffer_.size(), 50), LXt_InvalidParam);
}

TEST_F(LxStreamRing, AudioIsDroppedWhileOnlyVideoIsOn)
{
    audio(0, 320);
    video(0, std::vector<uint8_t>(100, 7));
    impl()->streams[0].audio_on = true;
    audio(0, 320);
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success);
    EXPECT_EQ(frame()->data_length, 100u);
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success);
    EXPECT_EQ(frame()->word1, 4u) << "an audio record";
    EXPECT_EQ(frame()->data_length, 320u);
    EXPECT_EQ(frame()->words[0], 33u);
    EXPECT_EQ(frame()->words[2], 16u) << "width code 1 is 16 bits";
    EXPECT_EQ(frame()->words[4], 0x10000u);
    EXPECT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 20), LXt_Timeout);
}

TEST_F(LxStreamRing, FullSubRingDropsTheNewestFrameWhole)
{
    QtLogCapture log;
    const size_t frame_bytes = 100000; // 56 + 100000 records: five fit in 512 KiB
    int fitted = 0;
    for (int i = 0; i < 6; ++i) {
        uint32_t before = impl()->streams[1].ring->used();
        video(1, std::vector<uint8_t>(frame_bytes, (uint8_t)i));
        fitted += impl()->streams[1].ring->used() > before;
    }
    EXPECT_EQ(fitted, 5);
    EXPECT_TRUE(QtLogCapture::contains("video buf is full"));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(dev_.readFrame(SubStream, frame(), buffer_.size(), 100), LXt_Success);
        EXPECT_EQ(buffer_[48], (uint8_t)i) << "older frames kept in order";
        EXPECT_EQ(frame()->data_length, frame_bytes);
    }
    EXPECT_EQ(dev_.readFrame(SubStream, frame(), buffer_.size(), 20), LXt_Timeout);
}

TEST_F(LxStreamRing, FramesForUnknownHandlesOrSwitchedOffMediaAreDropped)
{
    QtLogCapture log;
    wqp_video_frame_s f = {};
    uint8_t byte = 1;
    f.data = &byte;
    f.length = 1;
    impl()->onLiveVideoData(reinterpret_cast<ZEPL_HANDLE>(0x9999), &f);
    EXPECT_TRUE(QtLogCapture::contains("can not find handle="));
    impl()->streams[0].video_on = false;
    video(0, {1, 2, 3});
    EXPECT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 20), LXt_Timeout);
}

// A reader that stalls while the camera sends on: every frame stays counted, so the reader
// catches up with all of them in order and is then level with the ring (a counter with a
// ceiling of 1024 lost the rest and left the reader behind the ring for good).
TEST_F(LxStreamRing, ReaderStallLosesNoFrameCount)
{
    const int kFrames = 1500; // 1500 records of 56 + 16 bytes fit the 2 MiB main ring
    for (int i = 0; i < kFrames; ++i)
        video(0, std::vector<uint8_t>(16, (uint8_t)i));
    ASSERT_EQ(impl()->streams[0].ring->frames(), (uint64_t)kFrames);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 0), LXt_Success) << "frame " << i;
        ASSERT_EQ(buffer_[48], (uint8_t)i) << "in order";
    }
    EXPECT_EQ(impl()->streams[0].ring->used(), 0u);
    EXPECT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 0), LXt_Timeout);
    video(0, std::vector<uint8_t>(16, 0xAB));
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success);
    EXPECT_EQ(buffer_[48], 0xAB) << "the newest frame comes next, not an old one";
}

struct FitCase {
    const char *name;
    uint32_t data;     // the frame's data length
    size_t capacity;   // the reader's buffer
    LXt_Error result;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class LxFrameFit : public LxStreamRing, public ::testing::WithParamInterface<FitCase> {};

// The reader's buffer is followed by guard bytes: nothing may be written past its capacity,
// a frame too large is skipped whole, and the stream goes on with the next frame.
TEST_P(LxFrameFit, NothingIsWrittenPastTheBuffer)
{
    const FitCase &c = GetParam();
    const size_t kGuard = 4096;
    std::vector<uint8_t> buffer(c.capacity + kGuard, 0xEE);
    auto *header = reinterpret_cast<_tag_wqp_frame_header *>(buffer.data());
    QtLogCapture log;
    video(0, std::vector<uint8_t>(c.data, 0x11));
    video(0, std::vector<uint8_t>(8, 0x22));
    EXPECT_EQ(dev_.readFrame(MainStream, header, c.capacity, 100), c.result);
    for (size_t i = c.capacity; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xEE) << "byte " << i - c.capacity << " past the buffer was written";
    if (c.result == LXt_FrameTooLarge) {
        EXPECT_EQ(header->data_length, c.data) << "the header tells the room the frame needed";
        EXPECT_TRUE(QtLogCapture::contains("skipped"));
    }
    if (c.result == LXt_InvalidParam) {
        EXPECT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success) << "the frame stays queued";
    }
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success);
    EXPECT_EQ(frame()->data_length, 8u) << "the next frame is read whole";
    EXPECT_EQ(buffer_[48], 0x22);
    EXPECT_EQ(impl()->streams[0].ring->used(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LxFrameFit,
    ::testing::Values(FitCase{"ExactFit", 300 * 1024, 48 + 300 * 1024, LXt_Success},
                      FitCase{"FitsWithItsPadding", 13, 48 + 13 + 3, LXt_Success},
                      FitCase{"NoRoomForThePadding", 13, 48 + 13, LXt_FrameTooLarge},
                      FitCase{"FrameOverTheBuffer", 300 * 1024, 256 * 1024, LXt_FrameTooLarge},
                      FitCase{"RoomForTheHeaderOnly", 8, 48, LXt_FrameTooLarge},
                      FitCase{"BufferSmallerThanAHeader", 8, 47, LXt_InvalidParam}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

// The record header on its own: little-endian words in the table's order, eight zero bytes
// at its end, decoded back to the same header; audio and video told apart by it.
TEST(LxFrameRecord, EncodesLittleEndianAndDecodesBack)
{
    uint8_t data[13] = {};
    wqp_video_frame_s v = {};
    v.data = data;
    v.length = 13;
    for (int i = 0; i < 6; ++i)
        v.attr16[i] = 0x100 + i;
    v.attr64 = 0x0102030405060708ull;
    uint8_t bytes[lxzepl::FrameRecord::kSize];
    memset(bytes, 0xEE, sizeof bytes);
    const lxzepl::FrameRecord video = lxzepl::FrameRecord::video(v);
    video.encode(bytes);
    const uint8_t marker[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(0, memcmp(bytes, marker, 4));
    EXPECT_EQ(bytes[4], 0x05) << "the sixth attribute";
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[8], 13) << "data length";
    EXPECT_EQ(bytes[12], 0x00);
    EXPECT_EQ(bytes[13], 0x01) << "first attribute, little-endian";
    EXPECT_EQ(bytes[32], 0x08) << "the 64-bit attribute, low byte first";
    EXPECT_EQ(bytes[39], 0x01);
    EXPECT_EQ(bytes[40], 3) << "padding to a multiple of 8";
    for (int i = 44; i < 56; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    lxzepl::FrameRecord back{};
    ASSERT_TRUE(back.decode(bytes));
    EXPECT_EQ(0, memcmp(&back.header, &video.header, sizeof video.header));
    EXPECT_EQ(back.bodyLength(), 16u);
    EXPECT_FALSE(lxzepl::isAudioFrame(back.header));

    wqp_audio_frame_s a = {data, 8, 33, 8000, 2, 9, 77};
    lxzepl::FrameRecord::audio(a).encode(bytes);
    ASSERT_TRUE(back.decode(bytes));
    EXPECT_TRUE(lxzepl::isAudioFrame(back.header));
    EXPECT_EQ(back.header.word1, 4u);
    EXPECT_EQ(back.header.words[2], 32u) << "width code 2 is 32 bits";
    EXPECT_EQ(back.header.padding, 0u);

    bytes[0] ^= 1;
    lxzepl::FrameRecord untouched{};
    EXPECT_FALSE(untouched.decode(bytes)) << "a wrong marker is refused";
    EXPECT_EQ(untouched.header.marker, 0u);
    EXPECT_EQ(lxzepl::paddingTo8(0), 0u);
    EXPECT_EQ(lxzepl::paddingTo8(1), 7u);
    EXPECT_EQ(lxzepl::paddingTo8(8), 0u);
}

// A wake from another thread ends a long wait at once, without a frame; the next frame is
// then read as always.
TEST_F(LxStreamRing, WakeEndsTheReadersWaitAtOnce)
{
    LXt_Error result = LXt_Success;
    std::chrono::steady_clock::duration waited{};
    std::thread reader([&] {
        const auto start = std::chrono::steady_clock::now();
        result = dev_.readFrame(MainStream, frame(), buffer_.size(), 10000);
        waited = std::chrono::steady_clock::now() - start;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    impl()->wakeStreamReader(MainStream);
    reader.join();
    EXPECT_EQ(result, LXt_Timeout);
    EXPECT_LT(waited, std::chrono::seconds(2));
    video(0, {1, 2, 3});
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), buffer_.size(), 100), LXt_Success);
    EXPECT_EQ(frame()->data_length, 3u);
}

} // namespace
