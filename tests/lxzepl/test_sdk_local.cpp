// The SDK object without a network: start rules and the merge of search answers into the
// table of searched devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lxzepl/ZEPLSdk.h"
#include "qt_log_capture.h"
#include "zeplsdkimpl.h"

namespace {

std::string answer(const char *serial, const char *name, const char *extra = "")
{
    return std::string(R"({"DeviceType":"IPC","SerialNo":")") + serial +
           R"(","CloudID":"C1","DeviceModel":"IPC-2130","DeviceName":")" + name +
           R"(","DHCP":false,"Address":"10.0.0.5","Submask":"255.255.255.0","GateWay":"10.0.0.1","DNS":"10.0.0.1",)"
           R"("MAC":"00:1A:2B:00:00:01","TCPPort":8600,"SoftwareVersion":"V01.09.45")" +
           extra + "}";
}

void feed(int service, const std::string &text)
{
    ZEPLSdkImpl::onSearchAnswer(service, text.c_str(), (int)text.size());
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

} // namespace
