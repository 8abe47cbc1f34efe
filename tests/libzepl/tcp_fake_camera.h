/*
 * tcp_fake_camera.h - a hand-written camera on a loopback address (port 8600, as the
 * library always uses): it accepts any login with the plain proof, then runs a script per
 * connection. Every wait is bounded; the destructor stops and joins it.
 */
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "wire.h"
#include "zepl_msg.h"

namespace fakecam {

inline void send_all(int s, const uint8_t *p, size_t n)
{
    while (n) {
        ssize_t w = send(s, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return;
        p += w;
        n -= (size_t)w;
    }
}

inline std::vector<uint8_t> link(uint16_t code, uint16_t value, const std::vector<uint8_t> &body,
                                 uint32_t length_field = UINT32_MAX)
{
    wqp_link_header_s h = {WQP_LINK_MAGIC, 1, {0, 0, 0}, code, value,
                           length_field == UINT32_MAX ? (uint32_t)body.size() : length_field};
    std::vector<uint8_t> out(16);
    wqp_link_header_encode(&h, out.data());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A 0x1004 unit carrying one message.
inline std::vector<uint8_t> message(uint16_t code, uint32_t param, uint64_t token = 0, int result = 100)
{
    std::vector<uint8_t> m(40);
    zepl_msg_build(m.data(), m.size(), code, param, token, nullptr, 0);
    wqp_msg_header_s h;
    wqp_msg_header_decode(m.data(), m.size(), &h);
    h.result = result;
    wqp_msg_header_encode(&h, m.data());
    return link(WQP_LINK_DATA, 0, m);
}

// Reads exactly n bytes within timeout_ms; false otherwise.
inline bool recv_exact(int s, uint8_t *p, size_t n, int timeout_ms)
{
    while (n) {
        pollfd pfd = {s, POLLIN, 0};
        if (poll(&pfd, 1, timeout_ms) <= 0)
            return false;
        ssize_t r = recv(s, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= (size_t)r;
    }
    return true;
}

class Camera {
public:
    using Script = std::function<void(int index, int sock, const std::atomic<bool> &stop)>;

    // Listens on ip:8600; ok() is false when the address is taken. A receive buffer size
    // above 0 is set before listening, so accepted connections start with it.
    Camera(const char *ip, Script script, int recv_buf = 0) : script_(std::move(script))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (recv_buf > 0)
            setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &recv_buf, sizeof recv_buf);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_port = htons(8600);
        inet_pton(AF_INET, ip, &at.sin_addr);
        ok_ = bind(listener_, (sockaddr *)&at, sizeof at) == 0 && listen(listener_, 4) == 0;
        if (ok_)
            thread_ = std::thread([this] { run(); });
    }
    ~Camera()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }
    bool ok() const { return ok_; }

private:
    void run()
    {
        for (int index = 0; !stop_.load(); ) {
            pollfd pfd = {listener_, POLLIN, 0};
            if (poll(&pfd, 1, 50) <= 0)
                continue;
            int s = accept(listener_, nullptr, nullptr);
            if (s < 0)
                continue;
            if (login(s))
                script_(index++, s, stop_);
            close(s);
        }
    }
    static bool login(int s)
    {
        std::vector<uint8_t> auth(64, 0);
        auth[0] = 1;
        auto challenge = link(WQP_LINK_AUTH, 0, auth);
        send_all(s, challenge.data(), challenge.size());
        uint8_t head[16];
        if (!recv_exact(s, head, 16, 3000))
            return false;
        wqp_link_header_s h;
        wqp_link_header_decode(head, 16, &h);
        std::vector<uint8_t> body(h.body_length);
        if (h.body_length > 4096 || !recv_exact(s, body.data(), body.size(), 3000))
            return false;
        auto ok = link(WQP_LINK_CONNECT, 0, {});
        send_all(s, ok.data(), ok.size());
        return true;
    }

    Script script_;
    int listener_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Sleeps up to ms, returning early when told to stop.
inline void nap(int ms, const std::atomic<bool> &stop)
{
    for (int i = 0; i < ms / 10 && !stop.load(); ++i)
        usleep(10 * 1000);
}

} // namespace fakecam
