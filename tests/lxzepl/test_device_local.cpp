// The device object without a camera: accessors and addresses, requests refused without a
// command connection, and the stream rings fed through the frame handlers directly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lxzepl/ZEPLDevice.h"
#include "qt_log_capture.h"
#include "zepldeviceimpl.h"

namespace {

_tag_wqs_lan_search_userdata_s record_at(const char *address, int streams = 2)
{
    _tag_wqs_lan_search_userdata_s r;
    memset(&r, 0, sizeof r);
    initSearchRecordDefaults(&r);
    strcpy(r.address, address);
    strcpy(r.serial_no, "CT00001");
    r.stream_count = streams;
    return r;
}

TEST(LxDevice, AccessorsAndAddresses)
{
    ZEPLDevice dev;
    auto fresh = dev.getUserData();
    EXPECT_EQ(fresh.rtsp_port, 554);
    EXPECT_EQ(fresh.http_port, 80);
    EXPECT_EQ(fresh.stream_count, 2);
    EXPECT_EQ(fresh.net_protocol_set, 55);

    dev.setUserData(record_at("192.168.1.20"));
    EXPECT_EQ(dev.alias(), "192.168.1.20");
    dev.setUserData(record_at("192.168.1.30"));
    EXPECT_EQ(dev.alias(), "192.168.1.20") << "the first alias stays";
    EXPECT_EQ(dev.serialNumber(), "CT00001");

    dev.setParam("0.0.0.0", 8600);
    EXPECT_FALSE(dev.isConnectParaUsable());
    dev.setParam("255.255.255.255", 8600);
    EXPECT_FALSE(dev.isConnectParaUsable());
    dev.setParam("192.168.1.20", 8600);
    EXPECT_TRUE(dev.isConnectParaUsable());
    EXPECT_TRUE(dev.isNeedReconnect()) << "the camera answered from a new address";
    dev.setParam("192.168.1.30", 8600);
    EXPECT_FALSE(dev.isNeedReconnect());

    dev.userName() = "admin";
    dev.password() = "583920";
    EXPECT_EQ(dev.getHttpUrl(), "http://192.168.1.30:80/view/config.html?username=admin&password=NTgzOTIw");
    EXPECT_EQ(dev.getRtspUrls(), (QStringList{"rtsp://admin:583920@192.168.1.30:554/stream1",
                                              "rtsp://admin:583920@192.168.1.30:554/stream2"}));
    dev.setUserData(record_at("192.168.1.30", 4));
    EXPECT_EQ(dev.getRtspUrls().mid(2), (QStringList{"rtsp://admin:583920@192.168.1.30:554/stream11",
                                                     "rtsp://admin:583920@192.168.1.30:554/stream12"}));
}

TEST(LxDevice, RequestsWithoutCommandConnection)
{
    ZEPLDevice dev;
    video_param_s video = {};
    DevWifiData wifi = {};
    StorageDisk disk = {};
    EXPECT_EQ(dev.setVideoEncoder(video), LXt_NotConnected);
    EXPECT_EQ(dev.rebootDevice(), LXt_NotConnected);
    EXPECT_EQ(dev.syncDeviceTime(), LXt_NotConnected);
    EXPECT_EQ(dev.ptzControl(WQP_PTZ_PRESET_CALL, 1, 2), LXt_NotConnected);
    EXPECT_EQ(dev.getFactoryTestWifiSignal(wifi), LXt_NotConnected);
    EXPECT_EQ(dev.getStorageDiskInfo(disk), LXt_NotConnected);
    EXPECT_EQ(dev.formatStorageDisk([](int) {}), LXt_NotConnected);
    EXPECT_EQ(dev.resetConnectParam(), LXt_Failed);
    EXPECT_EQ(dev.requestVideoIFrame(MainStream), LXt_NotConnected);
    EXPECT_EQ(dev.enableMediaTransmit(MainStream, true, true), LXt_NotConnected);
    EXPECT_EQ(dev.openStream(static_cast<StreamChannel>(2), 1000), LXt_InvalidParam);

    auto rec = record_at("192.168.1.20");
    rec.net_protocol_set = 39; // no command channel
    dev.setUserData(rec);
    dev.setParam("192.168.1.20", 8600);
    EXPECT_EQ(dev.connect(5000), LXt_Failed);
    EXPECT_EQ(dev.getConnectStatus(), ChannelUnsupported);
}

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
    ZEPLDeviceImpl *impl() { return dev_.impl(); }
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
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), 100), LXt_Success);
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
    EXPECT_EQ(dev_.readFrame(SubStream, frame(), 50), LXt_Timeout);
    EXPECT_EQ(buffer_[0], 0xEE);
    EXPECT_EQ(dev_.readFrame(MainStream, nullptr, 50), LXt_InvalidParam);
}

TEST_F(LxStreamRing, AudioIsDroppedWhileOnlyVideoIsOn)
{
    audio(0, 320);
    video(0, std::vector<uint8_t>(100, 7));
    impl()->streams[0].audio_on = true;
    audio(0, 320);
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), 100), LXt_Success);
    EXPECT_EQ(frame()->data_length, 100u);
    ASSERT_EQ(dev_.readFrame(MainStream, frame(), 100), LXt_Success);
    EXPECT_EQ(frame()->word1, 4u) << "an audio record";
    EXPECT_EQ(frame()->data_length, 320u);
    EXPECT_EQ(frame()->words[0], 33u);
    EXPECT_EQ(frame()->words[2], 16u) << "width code 1 is 16 bits";
    EXPECT_EQ(frame()->words[4], 0x10000u);
    EXPECT_EQ(dev_.readFrame(MainStream, frame(), 20), LXt_Timeout);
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
        ASSERT_EQ(dev_.readFrame(SubStream, frame(), 100), LXt_Success);
        EXPECT_EQ(buffer_[48], (uint8_t)i) << "older frames kept in order";
        EXPECT_EQ(frame()->data_length, frame_bytes);
    }
    EXPECT_EQ(dev_.readFrame(SubStream, frame(), 20), LXt_Timeout);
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
    EXPECT_EQ(dev_.readFrame(MainStream, frame(), 20), LXt_Timeout);
}

} // namespace
