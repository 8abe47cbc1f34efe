// A connection whose camera breaks the framing ends as lost (status 8) and auto-reconnect
// brings it back; a unit this side does not know is skipped by its length and the stream
// goes on. A hand-written camera on loopback logs the client in and, on its first
// connection, misbehaves as the case says, then sends an event unit; on every later
// connection it sends keepalives and an event telling which connection it is.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "log_capture.h"
#include "tcp_fake_camera.h"
#include "zepl_sdk.h"

namespace {

struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> statuses;
    std::vector<int> events;
};
Seen g_seen;

void on_connect(ZEPL_HANDLE, int status, uint64_t)
{
    std::lock_guard<std::mutex> g(g_seen.lock);
    g_seen.statuses.push_back(status);
    g_seen.changed.notify_all();
}

void on_event(ZEPL_HANDLE, int value, uint64_t)
{
    std::lock_guard<std::mutex> g(g_seen.lock);
    g_seen.events.push_back(value);
    g_seen.changed.notify_all();
}

constexpr int kFirstEvent = 1000;  // sent by the first connection after its misbehaviour
constexpr int kLaterEvent = 2000;  // sent by every later connection

using Misbehaviour = void (*)(int sock, const std::atomic<bool> &stop);

void send(int s, const std::vector<uint8_t> &bytes)
{
    fakecam::send_all(s, bytes.data(), bytes.size());
}

void garbage(int s, const std::atomic<bool> &)
{
    send(s, std::vector<uint8_t>(40, 'J'));
}

void body_over_buffer(int s, const std::atomic<bool> &)
{
    // The client's receive buffer is 4096 bytes.
    std::vector<uint8_t> m(8192, 0);
    zepl_msg_build(m.data(), m.size(), 0x4E80, 5, 0, m.data() + 40, 8192 - 40);
    send(s, fakecam::link(WQP_LINK_DATA, 0, m));
}

void pause_inside_unit(int s, const std::atomic<bool> &stop)
{
    auto unit = fakecam::message(0x4E80, 5);
    fakecam::send_all(s, unit.data(), 30);
    fakecam::nap(3500, stop);
    fakecam::send_all(s, unit.data() + 30, unit.size() - 30);
}

void short_pause_inside_unit(int s, const std::atomic<bool> &stop)
{
    auto unit = fakecam::message(0x4E80, 5);
    fakecam::send_all(s, unit.data(), 30);
    fakecam::nap(500, stop);
    fakecam::send_all(s, unit.data() + 30, unit.size() - 30);
}

void unknown_code_with_body(int s, const std::atomic<bool> &)
{
    std::vector<uint8_t> body(100);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (uint8_t)i; // no link magic inside: read as a header it would be garbage
    send(s, fakecam::link(0x1050, 0, body));
}

bool hung_up(int s)
{
    uint8_t b[256];
    return recv(s, b, sizeof b, MSG_DONTWAIT) == 0;
}

// Keepalives every 200 ms and nothing else: a media connection must still time out.
void keepalives_without_media(int s, const std::atomic<bool> &stop)
{
    for (int i = 0; i < 20 && !stop.load() && !hung_up(s); ++i) {
        send(s, fakecam::link(WQP_LINK_KEEPALIVE, 0, {}));
        fakecam::nap(200, stop);
    }
}

struct FramingCase {
    const char *name;
    Misbehaviour misbehave;
    int channel;
    int media_timeout_ms; // 0: left as it is
    bool lost;            // the first connection ends with status 8
};

class TcpFraming : public ::testing::TestWithParam<FramingCase> {
protected:
    void TearDown() override { ZEPL_Release(); }
};

TEST_P(TcpFraming, LostFramingEndsTheConnectionAndUnknownUnitsAreSkipped)
{
    const FramingCase &c = GetParam();
    {
        std::lock_guard<std::mutex> g(g_seen.lock);
        g_seen.statuses.clear();
        g_seen.events.clear();
    }
    fakecam::Camera camera("127.0.0.86", [&](int index, int s, const std::atomic<bool> &stop) {
        fakecam::nap(200, stop);
        if (index == 0)
            c.misbehave(s, stop);
        send(s, fakecam::message(0x4E80, (uint32_t)(index == 0 ? kFirstEvent : kLaterEvent + index)));
        for (int i = 0; i < 100 && !stop.load(); ++i) {
            send(s, fakecam::link(WQP_LINK_KEEPALIVE, 0, {}));
            fakecam::nap(100, stop);
            if (index == 0 && c.lost && hung_up(s))
                return;
        }
    });
    if (!camera.ok())
        GTEST_SKIP() << "port 8600 on 127.0.0.86 is taken";

    LogCapture cap;
    ASSERT_EQ(ZEPL_Init(nullptr, 4, 1, 1, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, on_event), ZEPL_OK);
    ZEPL_HANDLE h = nullptr;
    ASSERT_EQ(ZEPL_Connect(0, 4096, "127.0.0.86", 0, c.channel, "admin", "pw", nullptr, 0, 0, 2000, &h), ZEPL_OK);
    if (c.media_timeout_ms)
        ZEPL_SetMediaDataTimeout(h, c.media_timeout_ms);

    std::unique_lock<std::mutex> g(g_seen.lock);
    if (c.lost) {
        bool back = g_seen.changed.wait_for(g, std::chrono::seconds(15), [] {
            for (int e : g_seen.events)
                if (e > kLaterEvent)
                    return true;
            return false;
        });
        EXPECT_TRUE(back) << "a later connection delivered its units";
        ASSERT_GE(g_seen.statuses.size(), 3u);
        EXPECT_EQ(g_seen.statuses[0], ZEPL_CONN_CONNECTED);
        EXPECT_EQ(g_seen.statuses[1], ZEPL_CONN_LOST);
        EXPECT_EQ(g_seen.statuses[2], ZEPL_CONN_CONNECTED) << "auto-reconnect brought it back";
        EXPECT_FALSE(cap.contains("keepalive timeout"))
            << "the connection ended for what the camera sent, not for want of keepalives";
    } else {
        bool delivered = g_seen.changed.wait_for(g, std::chrono::seconds(8), [] {
            for (int e : g_seen.events)
                if (e == kFirstEvent)
                    return true;
            return false;
        });
        EXPECT_TRUE(delivered) << "the unit after the unknown one arrived";
        EXPECT_EQ(g_seen.statuses, std::vector<int>{ZEPL_CONN_CONNECTED});
    }
    g.unlock();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpFraming,
    ::testing::Values(FramingCase{"BadMagic", garbage, 2, 0, true},
                      FramingCase{"BodyOverTheBuffer", body_over_buffer, 2, 0, true},
                      FramingCase{"PauseInsideAUnit", pause_inside_unit, 2, 0, true},
                      FramingCase{"MediaTimeoutWhileOtherUnitsFlow", keepalives_without_media, 0, 1000, true},
                      FramingCase{"ShortPauseInsideAUnit", short_pause_inside_unit, 2, 0, false},
                      FramingCase{"UnknownLinkCodeWithBody", unknown_code_with_body, 2, 0, false}),
    [](const ::testing::TestParamInfo<FramingCase> &i) { return std::string(i.param.name); });

} // namespace
