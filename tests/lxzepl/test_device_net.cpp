// The SDK and device objects against camsim in private namespaces: the search table, the
// command connection, every settings body as the camera received it, the LAN network
// request, a live stream whose media is switched off after every (re)connection, and
// connections replaced or closed by the device leaving no live handle behind.
#include "lx_net_fixture.h"
#include "zepldevice_p.h"

namespace {

using namespace std::chrono_literals;

// A two-second H.264 clip made with the ffmpeg command line in a new temporary folder.
bool make_clip(std::string *dir, std::string *clip)
{
    char tmpl[] = "/tmp/ct-lxmedia-XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    *dir = tmpl;
    *clip = *dir + "/clip.h264";
    return std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx264 "
                        "-pix_fmt yuv420p -g 25 -f h264 " + *clip).c_str()) == 0;
}

TEST_F(LxNet, SearchTableHoldsOneRecordPerCamera)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 3, R"("model2": "B2", "search": {"StreamCount": null})");
    start(cams);
    auto found = search();
    ASSERT_EQ(found.size(), 3);
    for (const auto &r : found) {
        EXPECT_EQ(r.lan_service, 2) << "heard on both paths: multicast is kept";
        EXPECT_EQ(r.stream_count, 2) << "the default for a missing key";
        EXPECT_STREQ(r.model2, "B2");
    }
}

struct BodyCase {
    const char *name;
    int code;
    std::function<LXt_Error(ZEPLDevice &)> call;
    const char *body;
};

TEST_F(LxNet, EverySettingsBodyReachesTheCameraByteForByte)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, R"("version": "V01.09.45")");
    start(cams);
    auto found = search();
    ASSERT_EQ(found.size(), 1);
    auto dev = connected(found[0]);
    const BodyCase cases[] = {
        {"audio", 0x3484, [](ZEPLDevice &d) { return d.setAudioEncoder({1, 50, 60, 1}); },
         R"({"Enable":true,"InputVolume":50,"OutputVolume":60,"LockDefault":true})"},
        {"image", 0x3486, [](ZEPLDevice &d) { return d.setVideoColor({1, 0, 1, 0}); },
         R"({"Mirror":false,"Flip":true,"VideoFormat":"NTSC","LockDefault":false})"},
        {"lamp", 0x349A, [](ZEPLDevice &d) { return d.setLamp({2, 1, 7, 8, 1}); },
         R"({"LampType":2,"DayNightSwitch":1,"LockDefault":true})"},
        {"qwt", 0x3492, [](ZEPLDevice &d) { return d.setQWT({1, 0, 1}); },
         R"({"Enable":true,"IPAdaptive":false,"LockDefault":true})"},
        {"system", 0x3480,
         [](ZEPLDevice &d) {
             system_param_s s = {1, 27, "IPC-X", 0};
             return d.setSystem(s);
         },
         R"({"Language":"English","TimeZone":"UTC+08:00","DeviceModel":"IPC-X","LockDefault":false})"},
        {"account", 0x3684,
         [](ZEPLDevice &d) {
             account_s a = {"admin", "583920", 0, 0, 1};
             return d.setDefaultUser(a);
         },
         R"({"Name":"admin","Password":"583920","LockDefault":true})"},
        {"video", 0x3485, [](ZEPLDevice &d) { return d.setVideoEncoder({2, 1, 1, 1}); },
         R"({"MainFormat":{"Video":{"Encoder":"H.265","DefaultResolution":2}},"SubFormat":{"Video":{"Encoder":"H.265","DefaultResolution":1}},"LockDefault":true})"},
        {"osd", 0x3487,
         [](ZEPLDevice &d) {
             osd_param_s o = {1, 1, 0, 0, 1, 1, 1, 3, "TALY", 1};
             return d.setVideoOSD(o);
         },
         R"({"Enable":true,"TimeTitle":{"Enable":true,"Position":"Left Top","DateFormat":"YYYY-MM-DD","TimeFormat":"24","ShowWeek":true},"ChannelTitle":[{"Enable":true,"Position":"Right Bottom","Text":"TALY"}],"LockDefault":true})"},
        {"preset", 0x3C90, [](ZEPLDevice &d) { return d.ptzControl(WQP_PTZ_PRESET_SET, 0, 5); },
         R"({"ID":5,"Name":"ggqc_659"})"},
        {"call", 0x3C91, [](ZEPLDevice &d) { return d.ptzControl(WQP_PTZ_PRESET_CALL, 0, 6); }, R"({"ID":6})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(*dev), LXt_Success);
        EXPECT_EQ(last_payload(c.code), c.body);
    }
    const uint8_t talk[4] = {0x55, 0x2A, 0x55, 0x2A}; // printable, so the log shows them as sent
    EXPECT_EQ(dev->startTalk(), LXt_Success);
    EXPECT_EQ(dev->sendTalkData(talk, 4), LXt_Success);
    EXPECT_EQ(dev->stopTalk(), LXt_Success);
    EXPECT_EQ(last_payload(0x1700), "U*U*") << "talk-back audio reached the camera";
    EXPECT_EQ(dev->syncDeviceTime(), LXt_Success);
    std::string time = last_payload(0x3481);
    EXPECT_EQ(time.find(R"({"DateTime":")"), 0u) << time;
    EXPECT_NE(time.find(R"(","UTCDateTime":")"), std::string::npos) << time;

    StorageDisk disk = {};
    EXPECT_EQ(dev->getStorageDiskInfo(disk), LXt_Success);
    EXPECT_EQ(disk.total_space, 30436);
    DevWifiData wifi = {};
    EXPECT_EQ(dev->getFactoryTestWifiSignal(wifi), LXt_Success);
    EXPECT_EQ(wifi.quality, 80);
    Dev4gSignal g4 = {};
    EXPECT_EQ(dev->getFactoryTest4gSignal(g4), LXt_Success);
    EXPECT_EQ(g4.signal_dbm, -76);
    std::vector<int> progress;
    std::mutex lock;
    EXPECT_EQ(dev->formatStorageDisk([&](int p) {
        std::lock_guard<std::mutex> g(lock);
        progress.push_back(p);
    }),
              LXt_Success);
    EXPECT_TRUE(wait_until(
        [&] {
            std::lock_guard<std::mutex> g(lock);
            return progress.size() >= 3;
        },
        3000));
}

TEST_F(LxNet, LanNetworkRequestNeedsNoLogin)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 2);
    start(cams);
    auto found = search();
    ASSERT_EQ(found.size(), 2);
    ZEPLDevice dev;
    dev.setUserData(found[1]);
    net_param_s net = {1, 0, 0xC0A832C8, 0xFFFFFF00, 0xC0A83201, 0x08080808, 1};
    ASSERT_EQ(dev.lanSetNetwork("AA:BB:CC:DD:EE:FF", net), LXt_Success);
    std::string expect = std::string(R"({"NvrMac":"AA:BB:CC:DD:EE:FF","MAC":")") + found[1].mac +
                         R"(","SerialNo":")" + found[1].serial_no +
                         R"(","DHCP":false,"Address":"192.168.50.200","Submask":"255.255.255.0","GateWay":"192.168.50.1","DNS":"8.8.8.8","LockDefault":true})";
    EXPECT_EQ(last_payload(0x2200, "lan"), expect);
    EXPECT_EQ(dev.EnableFactoryTestMode(1), LXt_Success);
}

TEST_F(LxNet, StreamMediaIsOffAfterEveryConnectUntilSwitchedOn)
{
    std::string dir, clip;
    ASSERT_TRUE(make_clip(&dir, &clip)) << "ffmpeg could not make the test clip";
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1,
                R"("media": {"video": ")" + clip + R"(", "codec": "h264", "width": 320, "height": 240, "fps": 25})");
    start(cams, 1);
    auto found = search();
    ASSERT_EQ(found.size(), 1);
    auto dev = connected(found[0]);
    ASSERT_EQ(dev->openStream(MainStream, 3000), LXt_Success);
    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(MainStream) == ChannelConnected; }, 5000));
    std::vector<uint8_t> buffer(3 << 20);
    auto *frame = reinterpret_cast<_tag_wqp_frame_header *>(buffer.data());
    EXPECT_EQ(dev->readFrame(MainStream, frame, buffer.size(), 800), LXt_Timeout) << "no media before it is switched on";

    ASSERT_EQ(dev->enableMediaTransmit(MainStream, true, false), LXt_Success);
    ASSERT_EQ(dev->readFrame(MainStream, frame, buffer.size(), 2000), LXt_Success);
    EXPECT_GT(frame->data_length, 0u);
    _tag_venc_param_s venc;
    _tag_aenc_param_s aenc;
    dev->getCodecInfo(MainStream, venc, aenc);
    EXPECT_EQ(venc.codec, 1);
    EXPECT_EQ(venc.width, 320);
    EXPECT_EQ(dev->requestVideoIFrame(MainStream), LXt_Success);
    EXPECT_EQ(dev->requestVideoIFrame(static_cast<StreamChannel>(2)), LXt_InvalidParam);

    dev->closeStream(MainStream);
    ASSERT_EQ(dev->openStream(MainStream, 3000), LXt_Success);
    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(MainStream) == ChannelConnected; }, 5000));
    std::this_thread::sleep_for(300ms);
    while (dev->readFrame(MainStream, frame, buffer.size(), 0) == LXt_Success) {
    }
    EXPECT_EQ(dev->readFrame(MainStream, frame, buffer.size(), 800), LXt_Timeout) << "a new connection starts with media off";
    dev->closeStream(MainStream);
    netlab::run_command({"rm", "-rf", dir});
}

TEST_F(LxNet, LibraryReconnectSwitchesMediaOffAgain)
{
    std::string dir, clip;
    ASSERT_TRUE(make_clip(&dir, &clip)) << "ffmpeg could not make the test clip";
    netlab::ScenarioBuilder cams;
    // The camera hangs up 3 s after every login; the library logs in again after 1 s.
    cams.subnet("192.168.50", 101, 1,
                R"("disconnect_after_ms": 3000, "media": {"video": ")" + clip +
                    R"(", "codec": "h264", "width": 320, "height": 240, "fps": 25})");
    start(cams, 1);
    auto found = search();
    ASSERT_EQ(found.size(), 1);
    auto dev = connected(found[0]);
    ASSERT_EQ(dev->openStream(MainStream, 3000), LXt_Success);
    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(MainStream) == ChannelConnected; }, 5000));
    ASSERT_EQ(dev->enableMediaTransmit(MainStream, true, false), LXt_Success);
    std::vector<uint8_t> buffer(3 << 20);
    auto *frame = reinterpret_cast<_tag_wqp_frame_header *>(buffer.data());
    ASSERT_EQ(dev->readFrame(MainStream, frame, buffer.size(), 2000), LXt_Success);

    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(MainStream) == ChannelPeerClosed; }, 4000)) << "the camera hung up";
    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(MainStream) == ChannelConnected; }, 4000)) << "logged in again";
    while (dev->readFrame(MainStream, frame, buffer.size(), 0) == LXt_Success) {
    }
    EXPECT_EQ(dev->readFrame(MainStream, frame, buffer.size(), 800), LXt_Timeout) << "media is off after the reconnect";
    ASSERT_EQ(dev->enableMediaTransmit(MainStream, true, false), LXt_Success);
    EXPECT_EQ(dev->readFrame(MainStream, frame, buffer.size(), 1500), LXt_Success) << "and flows again once switched on";
    dev->closeStream(MainStream);
    netlab::run_command({"rm", "-rf", dir});
}

// Opening a stream that is already open closes the old connection first: its handle is gone
// in the library, so the connection does not stay logged in with nobody reading it.
TEST_F(LxNet, ReopeningALiveStreamClosesTheOldConnection)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1);
    start(cams);
    auto found = search();
    ASSERT_EQ(found.size(), 1);
    auto dev = connected(found[0]);
    ASSERT_EQ(dev->openStream(SubStream, 3000), LXt_Success);
    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(SubStream) == ChannelConnected; }, 5000));
    ZEPL_HANDLE first = ZEPLDeviceImpl::of(*dev)->streamHandleNoLog(SubStream);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ZEPL_EnableMediaTransmit(first, 0, 0), ZEPL_OK) << "live: the same switch is not sent again";

    ASSERT_EQ(dev->openStream(SubStream, 3000), LXt_Success);
    ASSERT_TRUE(wait_until([&] { return dev->getStreamStatus(SubStream) == ChannelConnected; }, 5000));
    EXPECT_NE(ZEPLDeviceImpl::of(*dev)->streamHandleNoLog(SubStream), first);
    EXPECT_TRUE(wait_until([&] { return ZEPL_EnableMediaTransmit(first, 0, 0) == ZEPL_ERR_PARAM; }, 3000))
        << "the first stream connection is still open";

    dev->disconnect();
    EXPECT_EQ(dev->getConnectStatus(), ChannelClosed);
    EXPECT_EQ(dev->rebootDevice(), LXt_NotConnected) << "no request reaches a closed connection";
    dev->closeStream(SubStream);
    EXPECT_EQ(dev->getStreamStatus(SubStream), ChannelClosed);
}

} // namespace
