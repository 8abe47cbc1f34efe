// A connection survives garbage from the camera: a hand-written camera on loopback logs the
// client in, sends bytes without the link magic, then valid units; the client drops what
// was waiting, logs the corruption and goes on with the next units.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "log_capture.h"
#include "wire.h"
#include "zepl_msg.h"
#include "zepl_sdk.h"

namespace {

std::atomic<int> g_status{0};
std::atomic<int> g_disk{-1};

void on_connect(ZEPL_HANDLE, int status, uint64_t) { g_status = status; }
void on_disk(ZEPL_HANDLE, int value, uint64_t) { g_disk = value; }

void send_all(int s, const uint8_t *p, size_t n)
{
    while (n) {
        ssize_t w = send(s, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return;
        p += w;
        n -= (size_t)w;
    }
}

void send_link(int s, uint16_t code, uint16_t value, const std::vector<uint8_t> &body)
{
    wqp_link_header_s h = {WQP_LINK_MAGIC, 1, {0, 0, 0}, code, value, (uint32_t)body.size()};
    uint8_t raw[16];
    wqp_link_header_encode(&h, raw);
    send_all(s, raw, 16);
    if (!body.empty())
        send_all(s, body.data(), body.size());
}

// A camera that accepts any login with the plain proof and then follows the script.
void fake_camera(int listener, std::atomic<bool> *done)
{
    int s = accept(listener, nullptr, nullptr);
    if (s < 0)
        return;
    timeval tv = {3, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<uint8_t> auth(64, 0);
    auth[0] = 1;
    send_link(s, WQP_LINK_AUTH, 0, auth);
    uint8_t login[16 + 64];
    size_t got = 0;
    while (got < sizeof login) {
        ssize_t r = recv(s, login + got, sizeof login - got, 0);
        if (r <= 0)
            break;
        got += (size_t)r;
    }
    send_link(s, WQP_LINK_CONNECT, 0, {});
    usleep(200 * 1000);
    std::vector<uint8_t> junk(40, 'J');
    send_all(s, junk.data(), junk.size()); // no magic anywhere
    usleep(1500 * 1000);
    std::vector<uint8_t> progress(40);
    zepl_msg_build(progress.data(), progress.size(), WQP_MSG_DISK_FORMAT_PROGRESS, 55, 0, nullptr, 0);
    send_link(s, WQP_LINK_KEEPALIVE, 0, {});
    send_link(s, WQP_LINK_DATA, 0, progress);
    while (!done->load())
        usleep(20 * 1000);
    close(s);
}

TEST(ZeplTcpResync, GarbageIsDroppedAndTheStreamGoesOn)
{
    // The camera port is fixed at 8600, so the fake camera takes it on its own loopback address.
    int fixed = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fixed, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(8600);
    inet_pton(AF_INET, "127.0.0.86", &at.sin_addr);
    if (bind(fixed, (sockaddr *)&at, sizeof at) != 0) {
        close(fixed);
        GTEST_SKIP() << "port 8600 on 127.0.0.86 is taken";
    }
    listen(fixed, 1);
    std::atomic<bool> done{false};
    std::thread camera(fake_camera, fixed, &done);

    LogCapture cap;
    ASSERT_EQ(ZEPL_Init(nullptr, 4, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, on_disk, nullptr),
              ZEPL_OK);
    ZEPL_HANDLE h = nullptr;
    ASSERT_EQ(ZEPL_Connect(0, 0, "127.0.0.86", 0, 2, "admin", "pw", nullptr, 0, 0, 2000, &h), ZEPL_OK);
    for (int i = 0; i < 400 && g_disk.load() < 0; ++i)
        usleep(10 * 1000);
    EXPECT_EQ(g_status.load(), ZEPL_CONN_CONNECTED);
    EXPECT_TRUE(cap.contains("recv data is corrupted"));
    EXPECT_EQ(g_disk.load(), 55) << "the unit after the garbage arrived";
    done = true;
    camera.join();
    ZEPL_Release();
    close(fixed);
}

} // namespace
