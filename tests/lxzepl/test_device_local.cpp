// The device object without a camera: accessors and addresses, the locked login, requests
// refused without a command connection (and the result they leave), transfer controls with
// no transfer running. The stream rings are in test_stream_ring.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "lxzepl/ZEPLDevice.h"
#include "transferrun.h"
#include "zepldevice_p.h"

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

    dev.setLogin("admin", "583920");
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
        lxzepl::TransferRun run(ZEPLDeviceImpl::of(dev), DevUpgrading);
        ASSERT_TRUE(run.claim());
        bool aborted = false;
        std::thread other([&] { aborted = dev.abortTransfer(); });
        bool burning = run.enterBurn();
        other.join();
        ASSERT_NE(aborted, burning) << "round " << i;
        EXPECT_EQ(run.stopRequested(), aborted);
    }
    EXPECT_FALSE(dev.abortTransfer()) << "every run has ended";
    lxzepl::TransferRun first(ZEPLDeviceImpl::of(dev), DevImporting), second(ZEPLDeviceImpl::of(dev), DevImporting);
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
        g_device->cmd_status = ChannelPeerClosed;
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
    g_device = ZEPLDeviceImpl::of(dev);
    ZEPLDeviceImpl::of(dev)->cmd_status = ChannelConnected;
    lxzepl::TransferRun run(ZEPLDeviceImpl::of(dev), DevUpgrading);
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

} // namespace
