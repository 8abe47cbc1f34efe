// LAN exports without a network: start/stop rules, argument checks and their results.
// The interface override names no interface, so no socket is ever opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "log_capture.h"
#include "zepl_msg.h"
#include "zepl_sdk.h"

namespace {

// No-op callbacks. ZEPL_Init refuses a null connect callback, so one must be passed.
void on_connect(ZEPL_HANDLE, int, uint64_t) {}
void on_lan(int, const char *, int, const uint8_t *, int) {}

// Only the connect callback is given, so the init logs "some callback function is null" but still
// returns ZEPL_OK.
int init()
{
    return ZEPL_Init(nullptr, 16, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

class ZeplLanApi : public ::testing::Test {
protected:
    // Runs before each test. TearDown releases the library, so every test starts uninitialised,
    // and it removes the variable so it does not leak into later suites.
    void SetUp() override { setenv("ZEPL_LAN_INTERFACES", "", 1); }
    void TearDown() override
    {
        ZEPL_Release();
        unsetenv("ZEPL_LAN_INTERFACES");
    }
};

// The order matters. Starting before init fails, a bad init leaves the library uninitialised, and
// the second init is refused. Ability checks and the search come before a successful start.
TEST_F(ZeplLanApi, InitAndStartRules)
{
    LogCapture cap;
    EXPECT_EQ(ZEPL_StartLanService(3, on_lan), ZEPL_ERR_NOT_INITED);
    EXPECT_EQ(ZEPL_Init(nullptr, 16, 0, 30, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ZEPL_ERR_PARAM);
    EXPECT_TRUE(cap.contains("connect callback function can not be null"));
    ASSERT_EQ(init(), ZEPL_OK);
    EXPECT_TRUE(cap.contains("some callback function is null"));
    EXPECT_TRUE(cap.contains("net client sdk build version"));
    EXPECT_EQ(init(), ZEPL_ERR_ALREADY_INITED);

    EXPECT_EQ(ZEPL_StartLanService(0, on_lan), ZEPL_ERR_PARAM);
    EXPECT_TRUE(cap.contains("ability 0 is invalid"));
    // The ability checks differ: 0 gives ZEPL_ERR_PARAM, 4 passes the argument check but yields
    // ZEPL_ERR_SERVICE, and a null LAN callback gives ZEPL_ERR_PARAM.
    EXPECT_EQ(ZEPL_StartLanService(4, on_lan), ZEPL_ERR_SERVICE) << "bit 2 alone enables nothing";
    EXPECT_EQ(ZEPL_StartLanService(3, nullptr), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_LanSearchOnce(), ZEPL_ERR_NOT_RUNNING);

    ASSERT_EQ(ZEPL_StartLanService(3, on_lan), ZEPL_OK);
    EXPECT_EQ(ZEPL_StartLanService(3, on_lan), ZEPL_ERR_RUNNING);
    // The two figures in the monitor line follow the ability. Ability 3 logs "0, 0", ability 1
    // logs "0, -1", and ability 2 logs "-1, 0".
    EXPECT_TRUE(cap.wait_for("monitor on port 0, 0 start", 2000));
    EXPECT_EQ(ZEPL_LanSearchOnce(), ZEPL_ERR_SERVICE) << "no adapter: the search went out on no path";

    // Stopping logs the monitor exit, and afterwards the search reports not running. The service
    // can then be started again with another ability.
    ZEPL_StopLanService();
    EXPECT_TRUE(cap.contains("monitor on port 0, 0 exited"));
    EXPECT_EQ(ZEPL_LanSearchOnce(), ZEPL_ERR_NOT_RUNNING);
    ZEPL_StopLanService(); // a second stop does nothing
    ASSERT_EQ(ZEPL_StartLanService(1, on_lan), ZEPL_OK);
    EXPECT_TRUE(cap.wait_for("monitor on port 0, -1 start", 2000)) << "broadcast only: no multicast socket";
}

// ZEPL_Release alone stops a running LAN service, as the exit log shows, and also uninitialises
// the library.
TEST_F(ZeplLanApi, ReleaseStopsTheLanService)
{
    LogCapture cap;
    ASSERT_EQ(init(), ZEPL_OK);
    ASSERT_EQ(ZEPL_StartLanService(2, on_lan), ZEPL_OK);
    ZEPL_Release();
    EXPECT_TRUE(cap.contains("monitor on port -1, 0 exited"));
    EXPECT_EQ(ZEPL_StartLanService(2, on_lan), ZEPL_ERR_NOT_INITED);
    ZEPL_Release(); // nothing when not running
    ASSERT_EQ(init(), ZEPL_OK) << "the library starts again after a release";
}

// One row of ZEPL_SendLanMsg argument checks. The expect field is compared as a raw return value,
// and a null log field means no log text is checked.
struct SendCase {
    const char *name;
    int path;
    const char *dest;
    int port;
    int msg_kind; // 0 valid, 1 absent, 2 empty, 3 invalid flag
    int expect;
    const char *log;
};

class ZeplSendLanMsg : public ZeplLanApi, public ::testing::WithParamInterface<SendCase> {};

// Builds a 40-byte header-only message with code 0x2000. Kind 3 zeroes the first flag byte, kind 1
// passes null data with length 40, and kind 2 passes the buffer with length 0.
TEST_P(ZeplSendLanMsg, Arguments)
{
    ASSERT_EQ(init(), ZEPL_OK);
    ASSERT_EQ(ZEPL_StartLanService(3, on_lan), ZEPL_OK);
    LogCapture cap;
    const auto &c = GetParam();
    uint8_t msg[40];
    zepl_msg_build(msg, sizeof msg, 0x2000, 0, 0, nullptr, 0);
    if (c.msg_kind == 3)
        msg[0] = 0;
    const uint8_t *data = c.msg_kind == 1 ? nullptr : msg;
    int length = c.msg_kind == 2 ? 0 : 40;
    EXPECT_EQ(ZEPL_SendLanMsg(c.path, c.dest, c.port, data, length), c.expect);
    if (c.log) {
        // On failure, prints the last captured log line so a wrong message text is visible.
        EXPECT_TRUE(cap.contains(c.log)) << (cap.lines().empty() ? std::string("no log") : cap.lines().back());
    }
}

// A null destination with port 0 is refused. A null destination with a non-zero port on path 2
// returns 0, even though no socket exists there.
INSTANTIATE_TEST_SUITE_P(
    Table, ZeplSendLanMsg,
    ::testing::Values(SendCase{"NoDestinationNoPort", 1, nullptr, 0, 0, 103, "invalid destination  (nil)-0"},
                      SendCase{"MessageAbsent", 1, "x", 38600, 1, 103, "invalid msg data (nil)-40"},
                      SendCase{"MessageEmpty", 1, "x", 38600, 2, 103, "invalid msg data 0x"},
                      SendCase{"InvalidMessage", 1, "x", 38600, 3, 103, "invalid msg flag"},
                      SendCase{"PathThree", 3, "x", 38600, 0, 107, nullptr},
                      SendCase{"PortZeroWithDestination", 1, "x", 0, 0, 107, nullptr},
                      SendCase{"NoSocketOnThePath", 2, nullptr, 38601, 0, 0, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// Exchanges report not running before the service starts. Once it runs, a null parameter, a zero
// length and 1024 bytes of data are each refused with ZEPL_ERR_PARAM.
TEST_F(ZeplLanApi, ExchangeArgumentsAreCheckedBeforeSending)
{
    ASSERT_EQ(init(), ZEPL_OK);
    EXPECT_EQ(ZEPL_LanSetNet(1, "x", "{}", 2), ZEPL_ERR_NOT_RUNNING);
    EXPECT_EQ(ZEPL_EnableFactoryTestMode(1, "x", 1), ZEPL_ERR_NOT_RUNNING);
    ASSERT_EQ(ZEPL_StartLanService(3, on_lan), ZEPL_OK);
    LogCapture cap;
    EXPECT_EQ(ZEPL_LanSetNet(1, "x", nullptr, 2), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_LanSetSystem(1, "x", "{}", 0), ZEPL_ERR_PARAM);
    EXPECT_TRUE(cap.contains("param can not be null"));
    std::string big(1024, 'a');
    EXPECT_EQ(ZEPL_LanSetVideoOSD(1, "x", big.c_str(), 1024), ZEPL_ERR_PARAM);
    EXPECT_TRUE(cap.contains("invalid data"));
    // A well-formed address on path 3 gets past the argument checks and fails only in the send,
    // which is why the result is ZEPL_ERR_SEND rather than ZEPL_ERR_PARAM.
    EXPECT_EQ(ZEPL_LanSetVideoOSD(3, "10.0.0.5", "{}", 2), ZEPL_ERR_SEND) << "path 3 is refused by the send";
    // Only the named camera's answer is taken, so the exchange must name it by address.
    for (const char *dest : {(const char *)nullptr, "x", "00:1A:2B:00:00:01", "10.0.0"}) {
        EXPECT_EQ(ZEPL_LanSetSystem(1, dest, "{}", 2), ZEPL_ERR_PARAM) << (dest ? dest : "null");
        EXPECT_EQ(ZEPL_EnableFactoryTestMode(1, dest, 1), ZEPL_ERR_PARAM) << (dest ? dest : "null");
    }
    EXPECT_TRUE(cap.contains("invalid destination"));
}

} // namespace
