// The SDK object without a network: start rules, the merge of search answers into the
// table of searched devices, answers that name another address than their sender's, and the
// table's upper bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lxzepl/ZEPLSdk.h"
#include "qt_log_capture.h"
#include "zepl_sdk.h"
#include "zeplsdkimpl.h"

namespace {

const char *const kCameraIp = "10.0.0.5";

std::string answer(const char *serial, const char *name, const char *extra = "", const std::string &ip = kCameraIp)
{
    return std::string(R"({"DeviceType":"IPC","SerialNo":")") + serial +
           R"(","CloudID":"C1","DeviceModel":"IPC-2130","DeviceName":")" + name + R"(","DHCP":false,"Address":")" +
           ip + R"(","Submask":"255.255.255.0","GateWay":"10.0.0.1","DNS":"10.0.0.1",)"
                R"("MAC":"00:1A:2B:00:00:01","TCPPort":8600,"SoftwareVersion":"V01.09.45")" +
           extra + "}";
}

void feed(int service, const std::string &text, const char *sender = kCameraIp)
{
    ZEPLSdkImpl::onSearchAnswer(service, sender, text.c_str(), (int)text.size());
}

int log_count(const QString &text)
{
    int n = 0;
    for (const auto &l : QtLogCapture::all())
        n += l.contains(text);
    return n;
}

const _tag_wqs_lan_search_userdata_s *find(const QList<_tag_wqs_lan_search_userdata_s> &list, const char *serial,
                                           _tag_wqs_lan_search_userdata_s *out)
{
    for (const auto &r : list)
        if (std::string(r.serial_no) == serial) {
            *out = r;
            return out;
        }
    return nullptr;
}

class LxSdk : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZEPL_LAN_INTERFACES", "", 1); // no adapter: nothing is ever sent
    }
    void TearDown() override
    {
        ZEPLSdk::release();
        unsetenv("ZEPL_LAN_INTERFACES");
    }
};

TEST_F(LxSdk, StartRules)
{
    QtLogCapture log;
    EXPECT_EQ(ZEPLSdk::init(nullptr, 0, 1, 30), LXt_InvalidParam);
    EXPECT_TRUE(QtLogCapture::contains("max_conn=0"));
    ZEPLSdk::release(); // without init: nothing
    ASSERT_EQ(ZEPLSdk::init(nullptr, 128, 1, 30), LXt_Success);
    EXPECT_EQ(ZEPLSdk::init(nullptr, 128, 1, 30), LXt_AlreadyInited);
    ZEPLSdk::release();
    EXPECT_EQ(ZEPLSdk::init(nullptr, 128, 1, 30), LXt_Success) << "a release allows a new start";
}

TEST_F(LxSdk, NewestAnswerWinsAndMulticastIsKept)
{
    ASSERT_EQ(ZEPLSdk::init(nullptr, 16, 1, 30), LXt_Success);
    ZEPLSdk::lanSearchOnce(); // empties the table
    feed(1, answer("SN1", "first"));
    feed(2, answer("SN1", "second"));
    feed(2, answer("SN2", "only-multicast"));
    feed(2, answer("SN3", "mc-first"));
    feed(1, answer("SN3", "bc-later"));
    feed(1, answer("SN4", "bad", R"(,"DeviceType":"ipc")")); // a second DeviceType key: still "IPC" first
    feed(1, R"({"DeviceType":"ipc","SerialNo":"SN5"})");
    auto list = ZEPLSdk::getSearchedDeviceUserdatas();
    _tag_wqs_lan_search_userdata_s r;
    ASSERT_TRUE(find(list, "SN1", &r));
    EXPECT_STREQ(r.device_name, "second");
    EXPECT_EQ(r.lan_service, 2);
    ASSERT_TRUE(find(list, "SN3", &r));
    EXPECT_STREQ(r.device_name, "bc-later") << "the newest answer wins";
    EXPECT_EQ(r.lan_service, 2) << "multicast once heard is kept";
    EXPECT_EQ(r.rtsp_port, 554);
    EXPECT_FALSE(find(list, "SN5", &r)) << "an answer that does not parse never enters";

    EXPECT_NE(ZEPLSdk::lanSearchOnce(), LXt_Success) << "no adapter: the search went out on no path";
    EXPECT_TRUE(ZEPLSdk::getSearchedDeviceUserdatas().isEmpty()) << "every search starts from an empty table";
}

struct SenderCase {
    const char *name;
    const char *sender;
    const char *address; // the answer's "Address"
    bool listed;
};

class LxSdkSender : public LxSdk, public ::testing::WithParamInterface<SenderCase> {};

// A host that answers a search in another camera's name (or with a stale address) would make
// the program connect to the wrong host: only answers from the address they name count.
TEST_P(LxSdkSender, AnswerCountsOnlyFromTheAddressItNames)
{
    const SenderCase &c = GetParam();
    QtLogCapture log;
    ASSERT_EQ(ZEPLSdk::init(nullptr, 16, 1, 30), LXt_Success);
    ZEPLSdk::lanSearchOnce();
    for (int i = 0; i < 3; ++i)
        feed(1, answer("SN1", "cam", "", c.address), c.sender);
    _tag_wqs_lan_search_userdata_s r;
    EXPECT_EQ(find(ZEPLSdk::getSearchedDeviceUserdatas(), "SN1", &r) != nullptr, c.listed);
    EXPECT_EQ(log_count(QString("search answer from %1").arg(c.sender)), c.listed ? 0 : 1)
        << "a dropped sender is logged once, not per answer";
}

INSTANTIATE_TEST_SUITE_P(
    Senders, LxSdkSender,
    ::testing::Values(SenderCase{"own", "10.0.0.5", "10.0.0.5", true},
                      SenderCase{"forger", "10.0.0.66", "10.0.0.5", false},
                      SenderCase{"prefix", "10.0.0.55", "10.0.0.5", false},
                      SenderCase{"noAddress", "10.0.0.5", "", false}),
    [](const ::testing::TestParamInfo<SenderCase> &i) { return std::string(i.param.name); });

// Each listed camera costs a device object and two connection threads later: the table has a
// bound, and reaching it is reported once per round while known cameras still update.
TEST_F(LxSdk, TableStopsGrowingAtItsBound)
{
    QtLogCapture log;
    ASSERT_EQ(ZEPLSdk::init(nullptr, 16, 1, 30), LXt_Success);
    ZEPLSdk::lanSearchOnce();
    const int bound = ZEPLSdkImpl::kMaxSearchedDevices;
    for (int i = 0; i < bound + 50; ++i)
        feed(1, answer(("SN" + std::to_string(i)).c_str(), "cam"));
    feed(1, answer("SN0", "renamed"));
    auto list = ZEPLSdk::getSearchedDeviceUserdatas();
    EXPECT_EQ(list.size(), bound);
    _tag_wqs_lan_search_userdata_s r;
    EXPECT_FALSE(find(list, ("SN" + std::to_string(bound)).c_str(), &r));
    ASSERT_TRUE(find(list, "SN0", &r));
    EXPECT_STREQ(r.device_name, "renamed") << "a camera already listed is still updated";
    EXPECT_EQ(log_count("searched-device table full at 2048"), 1);
    ZEPLSdk::lanSearchOnce();
    feed(1, answer("SNnew", "cam"));
    EXPECT_EQ(ZEPLSdk::getSearchedDeviceUserdatas().size(), 1) << "a new round starts empty";
}

// The front ends' "quiet library logs" switch: libzepl's lines (here the refusal of a call
// before init) leave standard error while it is on, and come back when it is off.
TEST_F(LxSdk, LibraryLogQuietDropsTheProtocolLibrarysLines)
{
    ZEPLSdk::setLibraryLogQuiet(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ZEPL_SetAutoReconnect(1, 30), ZEPL_ERR_NOT_INITED);
    const std::string quiet = ::testing::internal::GetCapturedStderr();
    ZEPLSdk::setLibraryLogQuiet(false);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ZEPL_SetAutoReconnect(1, 30), ZEPL_ERR_NOT_INITED);
    const std::string loud = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet.find("net sdk is not running"), std::string::npos) << quiet;
    EXPECT_NE(loud.find("net sdk is not running"), std::string::npos) << loud;
}

} // namespace
