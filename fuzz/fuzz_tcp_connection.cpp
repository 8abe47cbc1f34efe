// Feeds arbitrary bytes to a live connection: a hand-written camera on loopback logs the
// client in, sends the input, then a marker event unit and keepalives. Whatever the input,
// the connection must either deliver the marker or report that it ended (a status other
// than 1) within a bounded time; staying silent while it shows status 1 is a finding.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "log.h"
#include "tcp_fake_camera.h"
#include "zepl_sdk.h"

namespace {

constexpr uint32_t kMarker = 0x5AFE;
constexpr size_t kMaxInput = 4096;
// Longer than any wait inside the library's receive path (a body gets 3 s).
constexpr int kVerdictMs = 6000;

std::mutex g_lock;
std::condition_variable g_changed;
int g_status = 0;
bool g_marker = false;

void quiet(const char *, size_t, void *) {}
void on_connect(ZEPL_HANDLE, int status, uint64_t)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_status = status;
    g_changed.notify_all();
}
void on_event(ZEPL_HANDLE, int value, uint64_t)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_marker = g_marker || (uint32_t)value == kMarker;
    g_changed.notify_all();
}

bool hung_up(int s)
{
    uint8_t b[256];
    return recv(s, b, sizeof b, MSG_DONTWAIT) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zepl_log_set_sink(quiet, nullptr);
    ZEPL_Init(nullptr, 4, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, on_event);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    std::vector<uint8_t> input(data, data + size);
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_status = 0;
        g_marker = false;
    }
    fakecam::Camera camera("127.0.0.89", [&](int index, int s, const std::atomic<bool> &stop) {
        if (index != 0)
            return;
        fakecam::send_all(s, input.data(), input.size());
        auto marker = fakecam::message(0x4E80, kMarker);
        fakecam::send_all(s, marker.data(), marker.size());
        for (int i = 0; i < kVerdictMs / 200 + 10 && !stop.load() && !hung_up(s); ++i) {
            auto keepalive = fakecam::link(WQP_LINK_KEEPALIVE, 0, {});
            fakecam::send_all(s, keepalive.data(), keepalive.size());
            fakecam::nap(200, stop);
        }
    });
    if (!camera.ok())
        return 0;
    ZEPL_HANDLE h = nullptr;
    if (ZEPL_Connect(0, 4096, "127.0.0.89", 0, 2, "admin", "pw", nullptr, 0, 0, 2000, &h) != ZEPL_OK)
        return 0;
    std::unique_lock<std::mutex> g(g_lock);
    bool verdict = g_changed.wait_for(g, std::chrono::milliseconds(kVerdictMs + 3000), [] {
        return g_marker || (g_status != 0 && g_status != ZEPL_CONN_CONNECTED);
    });
    bool logged_in = g_status == ZEPL_CONN_CONNECTED || g_marker;
    g.unlock();
    if (!verdict && logged_in)
        abort(); // silent while showing status 1: neither the marker nor a disconnect came
    ZEPL_Disconnect(h);
    g.lock();
    g_changed.wait_for(g, std::chrono::milliseconds(3000),
                       [] { return g_status != 0 && g_status != ZEPL_CONN_CONNECTED; });
    return 0;
}
