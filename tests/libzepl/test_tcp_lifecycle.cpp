// Connection lifecycles against camsim: a handle whose connection ended never reaches
// another camera; release wakes every caller still waiting and returns only when none is
// inside the library; a burst of queued units far beyond any counter ceiling all leaves,
// and a request behind them is answered.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "tcp_fixture.h"
#include "zepl_sdk_state.h"

namespace {

// How the first connection (to camera A) ends before a second one (to camera B) opens.
struct HandleCase {
    const char *name;
    const char *camera_a_keys; // extra keys of camera A
    bool close_by_caller;
    int end_status;
};

class TcpHandles : public TcpFixture, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(TcpHandles, AHandleThatIsGoneReachesNoCamera)
{
    const HandleCase &c = GetParam();
    netlab::ScenarioBuilder cams;
    cams.camera({"CTA0001", "00:11:22:33:44:01", "192.168.50.101", camera_keys(2, c.camera_a_keys)});
    cams.camera({"CTB0002", "00:11:22:33:44:02", "192.168.50.102", camera_keys(2)});
    start(cams);
    int status = 0;
    ZEPL_HANDLE a = connect(0, 2, "583920", &status);
    if (c.close_by_caller) {
        ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
        ZEPL_Disconnect(a);
        ASSERT_EQ(CallbackLog::get().wait_status(a, 2, 8000), c.end_status);
    } else {
        ASSERT_EQ(status, c.end_status);
    }
    // The connection's threads end right after their last report; give them the moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // More connections than the library keeps ready (16), so that a finished connection
    // object would come round again; the last one stays open.
    std::set<ZEPL_HANDLE> seen{a};
    ZEPL_HANDLE b = nullptr;
    for (int i = 0; i < 18; ++i) {
        b = connect(1, 2, "583920", &status);
        ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
        EXPECT_TRUE(seen.insert(b).second) << "connection " << i << " got a handle seen before";
        if (i == 17)
            break;
        ZEPL_Disconnect(b);
        ASSERT_EQ(CallbackLog::get().wait_status(b, 2, 8000), ZEPL_CONN_CLOSED);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    EXPECT_EQ(ZEPL_RebootDevice(a), ZEPL_ERR_PARAM) << "not connected";
    EXPECT_EQ(ZEPL_EnableMediaTransmit(a, 0, 0), ZEPL_ERR_PARAM);
    ZEPL_Disconnect(a);
    EXPECT_EQ(ZEPL_FactoryTestMic(b), ZEPL_OK) << "camera B's own connection is untouched";
    cJSON *reboot = last_request(0x3A80);
    EXPECT_EQ(reboot, nullptr) << "the stale handle's reboot reached a camera";
    cJSON_Delete(reboot);
    EXPECT_EQ(CallbackLog::get().statuses(b), std::vector<int>{ZEPL_CONN_CONNECTED});
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpHandles,
    ::testing::Values(HandleCase{"ClosedByTheCaller", "", true, ZEPL_CONN_CLOSED},
                      HandleCase{"LoginRefused", R"("connect_result": "0xE002")", false, ZEPL_CONN_AUTH_FAILED}),
    [](const ::testing::TestParamInfo<HandleCase> &i) { return std::string(i.param.name); });

class TcpLifecycle : public TcpFixture {};

TEST_F(TcpLifecycle, ReleaseWakesEveryWaiterAndWaitsForThemToLeave)
{
    netlab::ScenarioBuilder cams;
    cams.camera({"CTA0001", "00:11:22:33:44:01", "192.168.50.101",
                 camera_keys(2, R"("tcp_drop": ["0x3A80", "0x4682"])")});
    start(cams);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    constexpr int kWaiters = 4;
    std::atomic<int> results[kWaiters];
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        results[i] = 0;
        waiters.emplace_back([&, i] {
            static const uint8_t chunk[64] = {};
            results[i] = i % 2 ? ZEPL_RebootDevice(h) : ZEPL_UploadUpgradeData(h, chunk, sizeof chunk);
        });
    }
    // Every waiter's request is on the wire (camsim logged it) before release.
    testsupport::pollUntil(
        [&] {
            auto reqs = events("request");
            const size_t n = reqs.size();
            netlab::CamsimProcess::free_events(reqs);
            return n >= (size_t)kWaiters;
        },
        4000);
    ZEPL_Release();
    EXPECT_EQ(zepl_calls_inside(), 0) << "release returned while a caller was still inside";
    for (auto &t : waiters)
        t.join();
    for (int i = 0; i < kWaiters; ++i)
        EXPECT_EQ(results[i].load(), ZEPL_ERR_NOT_INITED) << "waiter " << i << " was woken with an error";
    EXPECT_EQ(ZEPL_RebootDevice(h), ZEPL_ERR_NOT_INITED);
}

TEST_F(TcpLifecycle, ThousandsOfQueuedUnitsAllLeaveAndARequestBehindThemIsAnswered)
{
    netlab::ScenarioBuilder cams;
    cams.camera({"CTA0001", "00:11:22:33:44:01", "192.168.50.101", camera_keys(2)});
    start(cams);
    int status = 0;
    ZEPL_HANDLE h = connect(0, 2, "583920", &status, 4 * 1048576);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    constexpr int kUnits = 2500;
    std::vector<uint8_t> talk(64, 0x55);
    int queued = 0;
    for (int i = 0; i < kUnits; ++i)
        queued += ZEPL_SendTalkData(h, talk.data(), (int)talk.size()) == ZEPL_OK;
    ASSERT_EQ(queued, kUnits);
    EXPECT_EQ(ZEPL_FactoryTestMic(h), ZEPL_OK) << "the request behind the burst was sent and answered";
    size_t talk_seen = 0;
    testsupport::pollUntil(
        [&] {
            talk_seen = 0;
            auto reqs = events("request");
            for (cJSON *e : reqs)
                talk_seen += json_num(e, "code") == 0x1700;
            netlab::CamsimProcess::free_events(reqs);
            return talk_seen >= (size_t)kUnits;
        },
        5000);
    EXPECT_EQ(talk_seen, (size_t)kUnits) << "every queued unit reached the camera";
}

} // namespace
