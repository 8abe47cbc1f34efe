// The device object without a camera: accessors and addresses, the locked login, requests
// refused without a command connection (and the result they leave), transfer controls with
// no transfer running, and the stream rings fed through the frame handlers directly.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "lxzepl/ZEPLDevice.h"
#include "qt_log_capture.h"
#include "transferrun.h"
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
    EXPECT_EQ(ZEPLDevice::lastLibraryResult(), ZEPL_ERR_PARAM) << "not connected";
    EXPECT_EQ(dev.syncDeviceTime(), LXt_NotConnected);
    EXPECT_EQ(dev.ptzControl(WQP_PTZ_PRESET_CALL, 1, 2), LXt_NotConnected);
    EXPECT_EQ(dev.getFactoryTestWifiSignal(wifi), LXt_NotConnected);
    EXPECT_EQ(dev.getStorageDiskInfo(disk), LXt_NotConnected);
    EXPECT_EQ(dev.formatStorageDisk([](int) {}), LXt_NotConnected);
    EXPECT_EQ(dev.resetConnectParam(), LXt_Failed);
    EXPECT_EQ(dev.requestVideoIFrame(MainStream), LXt_NotConnected);
    EXPECT_EQ(dev.enableMediaTransmit(MainStream, true, true), LXt_NotConnected);
    EXPECT_EQ(dev.openStream(static_cast<StreamChannel>(2), 1000), LXt_InvalidParam);
    EXPECT_EQ(ZEPLDevice::lastLibraryResult(), 0) << "refused before the library";

    auto rec = record_at("192.168.1.20");
    rec.net_protocol_set = 39; // no command channel
    dev.setUserData(rec);
    dev.setParam("192.168.1.20", 8600);
    EXPECT_EQ(dev.connect(5000), LXt_Failed);
    EXPECT_EQ(dev.getConnectStatus(), ChannelUnsupported);
}

TEST(LxDevice, LoginIsReadAndWrittenUnderTheDeviceLock)
{
    ZEPLDevice dev;
    dev.setUserData(record_at("192.168.1.20"));
    dev.setLogin("admin", "583920");
    EXPECT_EQ(dev.loginUser(), "admin");
    EXPECT_EQ(dev.loginPassword(), "583920");
    EXPECT_EQ(dev.userName(), "admin") << "the old accessors see the same login";
    // A writer and readers on other threads: ThreadSanitizer reports any unlocked access.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            dev.setLogin(QString("user%1").arg(i), QString("pw%1").arg(i));
    });
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            QString user = dev.loginUser();
            EXPECT_TRUE(user.startsWith("user") || user == "admin");
            EXPECT_FALSE(dev.getHttpUrl().isEmpty());
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(dev.loginUser(), "user1999");
    EXPECT_EQ(dev.loginPassword(), "pw1999");
}

TEST(LxDevice, TransferControlsWithoutATransfer)
{
    ZEPLDevice dev;
    EXPECT_FALSE(dev.abortTransfer()) << "nothing runs";
    EXPECT_EQ(dev.upgradeFimrware(nullptr), LXt_NotConnected);
    EXPECT_EQ(ZEPLDevice::lastLibraryResult(), ZEPL_ERR_PARAM) << "no command connection";
    EXPECT_EQ(dev.importConfigFile(nullptr), LXt_NotConnected);
    EXPECT_EQ(dev.getDevStatus(), DevIdle);

    const int fallback = ZEPLDevice::burnStallLimitMs();
    EXPECT_EQ(fallback, 5 * 60 * 1000);
    ZEPLDevice::setBurnStallLimitMs(1500);
    EXPECT_EQ(ZEPLDevice::burnStallLimitMs(), 1500);
    ZEPLDevice::setBurnStallLimitMs(-1);
    EXPECT_EQ(ZEPLDevice::burnStallLimitMs(), fallback);
    ZEPLDevice::setBurnStallLimitMs(1500);
    ZEPLDevice::setBurnStallLimitMs(0);
    EXPECT_EQ(ZEPLDevice::burnStallLimitMs(), fallback);
}

// An abort and the move into the burn race from two threads: exactly one of them wins.
TEST(LxDevice, AbortAndBurnExcludeEachOther)
{
    ZEPLDevice dev;
    for (int i = 0; i < 500; ++i) {
        lxzepl::TransferRun run(dev.impl(), DevUpgrading);
        ASSERT_TRUE(run.claim());
        bool aborted = false;
        std::thread other([&] { aborted = dev.abortTransfer(); });
        bool burning = run.enterBurn();
        other.join();
        ASSERT_NE(aborted, burning) << "round " << i;
        EXPECT_EQ(run.stopRequested(), aborted);
    }
    EXPECT_FALSE(dev.abortTransfer()) << "every run has ended";
    lxzepl::TransferRun first(dev.impl(), DevImporting), second(dev.impl(), DevImporting);
    ASSERT_TRUE(first.claim());
    EXPECT_FALSE(second.claim()) << "one transfer per device";
}

// Scripted burn progress answers: {result, progress}; result -1 drops the command connection
// and answers 108, -2 sets the device idle (the old abort) and answers 100 with 60.
std::vector<std::pair<int, int>> g_answers;
size_t g_next = 0;
ZEPLDeviceImpl *g_device = nullptr;

int scriptedProgress(ZEPL_HANDLE, int *progress)
{
    std::pair<int, int> a = g_answers[std::min(g_next++, g_answers.size() - 1)]; // the last one repeats
    if (a.first == -1) {
        g_device->cmd_status = ZEPL_CONN_PEER_CLOSED;
        a = {ZEPL_ERR_NO_RESPONSE, 0};
    } else if (a.first == -2) {
        g_device->dev_status = DevIdle;
        a = {ZEPL_OK, 60};
    }
    *progress = a.first == ZEPL_OK ? a.second : 0;
    return a.first;
}

struct BurnPollCase {
    const char *name;
    std::vector<std::pair<int, int>> answers;
    int stall_ms;
    lxzepl::BurnEnd end;
    int last_result; // ZEPLDevice::lastLibraryResult() when the burn ended; the run's code on failure
    std::vector<int> steps; // the progress reported; for a stall, every step reports this one value
};

void PrintTo(const BurnPollCase &c, std::ostream *os)
{
    *os << c.name;
}

class LxBurnPoll : public ::testing::TestWithParam<BurnPollCase> {};

TEST_P(LxBurnPoll, EndsByItsRule)
{
    const BurnPollCase &c = GetParam();
    ZEPLDevice dev;
    g_answers = c.answers;
    g_next = 0;
    g_device = dev.impl();
    dev.impl()->cmd_status = ZEPL_CONN_CONNECTED;
    lxzepl::TransferRun run(dev.impl(), DevUpgrading);
    ASSERT_TRUE(run.claim());
    ASSERT_TRUE(run.enterBurn());
    EXPECT_FALSE(dev.abortTransfer()) << "a burn is never cut from the PC";
    std::vector<int> steps;
    lxzepl::BurnEnd end = lxzepl::pollBurn(run, [&](int p) { steps.push_back(p); }, {10, c.stall_ms, scriptedProgress});
    EXPECT_EQ(end, c.end);
    if (end == lxzepl::BurnEnd::Finished)
        EXPECT_EQ(ZEPLDevice::lastLibraryResult(), c.last_result);
    else
        EXPECT_EQ(run.code, c.last_result);
    if (c.stall_ms < 1000) {
        ASSERT_FALSE(steps.empty());
        for (int p : steps)
            EXPECT_EQ(p, c.steps[0]);
    } else {
        EXPECT_EQ(steps, c.steps);
    }
}

const std::vector<std::pair<int, int>> kStuck = {{ZEPL_OK, 50}};

INSTANTIATE_TEST_SUITE_P(
    Rules, LxBurnPoll,
    ::testing::Values(
        BurnPollCase{"OneRefusedAnswerIsNotFatal", {{100, 50}, {151, 0}, {100, 100}}, 60000, lxzepl::BurnEnd::Finished,
                     100, {50, 100}},
        BurnPollCase{"FailuresApartAreNotFatal", {{151, 0}, {108, 0}, {100, 40}, {151, 0}, {151, 0}, {100, 100}}, 60000,
                     lxzepl::BurnEnd::Finished, 100, {40, 100}},
        BurnPollCase{"ThreeFailuresInARowEndIt", {{100, 50}, {151, 0}, {108, 0}, {152, 0}}, 60000,
                     lxzepl::BurnEnd::Failed, 152, {50}},
        BurnPollCase{"ProgressThatStopsMovingEndsIt", kStuck, 200, lxzepl::BurnEnd::Failed, ZEPL_ERR_NO_RESPONSE, {50}},
        BurnPollCase{"LostConnectionEndsIt", {{100, 50}, {-1, 0}}, 60000, lxzepl::BurnEnd::Failed, ZEPL_ERR_PARAM,
                     {50}},
        BurnPollCase{"IdleStatusAbortsIt", {{100, 50}, {-2, 0}}, 60000, lxzepl::BurnEnd::Aborted, 0, {50, 60}}),
    [](const ::testing::TestParamInfo<BurnPollCase> &info) { return std::string(info.param.name); });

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
