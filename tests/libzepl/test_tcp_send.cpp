// The send side under a camera that stops reading for a while: a unit the socket does not
// take in time is not counted as sent but continues where it stopped, and a send-buffer
// reset in the middle of it neither cuts it short nor lets new units overwrite it. A
// hand-written camera on loopback with a small receive buffer logs the client in, stops
// reading for a second while the client queues megabytes, then reads and parses every
// byte: each unit must arrive whole, with the link magic, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "log_capture.h"
#include "tcp_fake_camera.h"
#include "zepl_sdk.h"

namespace {

std::atomic<int> g_status{0};
void on_connect(ZEPL_HANDLE, int status, uint64_t) { g_status = status; }

constexpr int kUnits = 300;
constexpr int kPayload = 16384;
constexpr uint32_t kAfterReset = 100000; // markers of the units queued after a reset

struct Received {
    std::mutex lock;
    std::vector<uint32_t> markers;
    bool broken = false;
};

// Reads units until the stream is quiet for a second; records each talk unit's marker.
void read_units(int s, Received *out, const std::atomic<bool> &stop)
{
    for (;;) {
        uint8_t head[16];
        if (stop.load() || !fakecam::recv_exact(s, head, 16, 1000))
            return;
        wqp_link_header_s h;
        wqp_link_header_decode(head, 16, &h);
        std::vector<uint8_t> body(h.body_length);
        bool ok = h.magic == WQP_LINK_MAGIC && h.body_length <= 1u << 20 &&
                  fakecam::recv_exact(s, body.data(), body.size(), 3000);
        std::lock_guard<std::mutex> g(out->lock);
        if (!ok) {
            out->broken = true;
            return;
        }
        if (h.link_code == WQP_LINK_DATA && body.size() >= 44) {
            uint32_t marker;
            memcpy(&marker, body.data() + 40, 4);
            out->markers.push_back(marker);
        }
    }
}

struct SendCase {
    const char *name;
    bool reset_midway;
};

class TcpSendStall : public ::testing::TestWithParam<SendCase> {};

TEST_P(TcpSendStall, UnitsArriveWholeAndInOrder)
{
    const SendCase &c = GetParam();
    Received got;
    std::atomic<bool> reading{false};
    fakecam::Camera camera("127.0.0.88", [&](int index, int s, const std::atomic<bool> &stop) {
        if (index != 0)
            return;
        fakecam::nap(1000, stop); // not reading: the client's socket fills up
        reading = true;
        read_units(s, &got, stop);
    }, 65536);
    if (!camera.ok())
        GTEST_SKIP() << "port 8600 on 127.0.0.88 is taken";
    LogCapture cap;
    ASSERT_EQ(ZEPL_Init(nullptr, 4, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ZEPL_OK);
    ZEPL_HANDLE h = nullptr;
    ASSERT_EQ(ZEPL_Connect(16 << 20, 0, "127.0.0.88", 0, 2, "admin", "pw", nullptr, 0, 0, 2000, &h), ZEPL_OK);
    for (int i = 0; i < 300 && g_status.load() != ZEPL_CONN_CONNECTED; ++i)
        usleep(10 * 1000);
    ASSERT_EQ(g_status.load(), ZEPL_CONN_CONNECTED);

    std::vector<uint8_t> payload(kPayload, 0x5A);
    for (uint32_t i = 0; i < (uint32_t)kUnits; ++i) {
        memcpy(payload.data(), &i, 4);
        ASSERT_EQ(ZEPL_SendTalkData(h, payload.data(), kPayload), ZEPL_OK);
    }
    if (c.reset_midway) {
        usleep(300 * 1000); // the send thread is stuck inside a unit by now
        ZEPL_ResetSendBuffer(h);
        for (uint32_t i = 0; i < 10; ++i) {
            uint32_t marker = kAfterReset + i;
            memcpy(payload.data(), &marker, 4);
            ASSERT_EQ(ZEPL_SendTalkData(h, payload.data(), kPayload), ZEPL_OK);
        }
    }
    // Bounded: the camera reads until the stream has been quiet for a second.
    for (int i = 0; i < 1500; ++i) {
        {
            std::lock_guard<std::mutex> g(got.lock);
            if (got.broken || (!got.markers.empty() && got.markers.back() == (c.reset_midway ? kAfterReset + 9 : kUnits - 1)))
                break;
        }
        usleep(10 * 1000);
    }
    std::lock_guard<std::mutex> g(got.lock);
    EXPECT_FALSE(got.broken) << "a unit arrived cut short or out of step";
    ASSERT_FALSE(got.markers.empty());
    for (size_t i = 1; i < got.markers.size(); ++i)
        EXPECT_LT(got.markers[i - 1], got.markers[i]) << "units out of order at " << i;
    if (c.reset_midway) {
        EXPECT_EQ(got.markers.back(), kAfterReset + 9) << "the units queued after the reset arrived";
        EXPECT_LT(got.markers.size(), (size_t)kUnits + 10) << "the reset dropped the units not yet started";
    } else {
        EXPECT_EQ(got.markers.size(), (size_t)kUnits) << "no unit was lost";
    }
    ZEPL_Release();
    if (::testing::Test::HasFailure())
        for (const auto &line : cap.lines())
            if (line.find("[INFO]") == std::string::npos)
                printf("%s", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, TcpSendStall,
                         ::testing::Values(SendCase{"SlowReader", false}, SendCase{"ResetWhileAUnitIsOnItsWay", true}),
                         [](const ::testing::TestParamInfo<SendCase> &i) { return std::string(i.param.name); });

} // namespace
