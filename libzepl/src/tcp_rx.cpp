/*
 * tcp_rx.cpp - the buffered reader of a connection's receive thread.
 */
#include "tcp_rx.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

#include "rua.h"
#include "utl_thread.h"

#define LOG_TAG "Socket"
#include "log.h"

// Drops any buffered bytes; the connect path calls it after each login, so leftovers from an
// earlier stream are never read as part of the new one.
void tcp_rx_reset(rua_s *rua)
{
    rua->rx_start = rua->rx_end = 0;
}

// Fills dst first from the staging buffer, then from the non-blocking socket. It returns n when
// every byte came and fewer (even 0) when timeout_ms, counted from the call's start, runs out. It
// returns -1 when the peer closed or recv or poll failed.
int tcp_rx_read(rua_s *rua, uint8_t *dst, int n, int timeout_ms)
{
    int sock = rua->sock.load();
    int got = 0;
    uint64_t start = utl_tick_ms();
    while (got < n) {
        int buffered = rua->rx_end - rua->rx_start;
        if (buffered > 0) {
            int take = buffered < n - got ? buffered : n - got;
            memcpy(dst + got, rua->rx + rua->rx_start, (size_t)take);
            rua->rx_start += take;
            got += take;
            continue;
        }
        // The buffer is empty here, so rewinding gives recv its whole room.
        rua->rx_start = rua->rx_end = 0;
        // What does not fit the staging buffer goes straight where it belongs.
        bool direct = n - got >= (int)sizeof rua->rx;
        uint8_t *into = direct ? dst + got : rua->rx;
        size_t room = direct ? (size_t)(n - got) : sizeof rua->rx;
        ssize_t r = recv(sock, into, room, MSG_DONTWAIT);
        if (r > 0) {
            if (direct)
                got += (int)r;
            else
                rua->rx_end = (int)r;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        // A zero return is the peer's orderly shutdown, treated as a failure.
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            ZLOG_E("socket %d %s: error=%d", sock, "recv failed", r == 0 ? 0 : errno);
            return -1;
        }
        int remain = timeout_ms - (int)(utl_tick_ms() - start);
        if (remain <= 0)
            return got;
        pollfd p = {sock, POLLIN, 0};
        // A poll time-out or EINTR just loops back, so the next recv or the remaining time
        // decides.
        if (poll(&p, 1, remain) < 0 && errno != EINTR) {
            ZLOG_E("socket %d %s: error=%d", sock, "select failed", errno);
            return -1;
        }
    }
    return got;
}
