/*
 * tcp_send.cpp - a connection's send thread: at every wake-up it empties the send ring onto
 * the socket and answers keepalives between units; it sends the disconnect unit when the
 * caller closed. A unit the socket does not take in time stays at the head of the ring and
 * continues from where it stopped, so the camera never sees a unit cut short.
 */
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include "rua.h"
#include "tcp_client.h"
#include "utl_socket.h"
#include "utl_thread.h"

#define LOG_TAG "TC"
#include "log.h"

namespace {

// A unit that makes no progress for this long means the camera stopped reading: the
// connection is ended, the receive thread then reports it lost.
constexpr uint64_t kSendStallMs = 10000;
constexpr int kSendWaitMs = 200;

void link_header(uint16_t code, uint8_t out[16])
{
    wqp_link_header_s h = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, code, 0, 0};
    wqp_link_header_encode(&h, out);
}

// The unit's bytes from `from` on, as up to three pieces.
int unit_pieces(const send_ring_unit_s *unit, uint32_t from, iovec iov[3])
{
    const uint8_t *base[3] = {unit->header, unit->body[0], unit->body[1]};
    uint32_t len[3] = {16, unit->body_len[0], unit->body_len[1]};
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (from >= len[i]) {
            from -= len[i];
            continue;
        }
        iov[n].iov_base = const_cast<uint8_t *>(base[i] + from);
        iov[n].iov_len = len[i] - from;
        from = 0;
        ++n;
    }
    return n;
}

void answer_keepalive_between_units(rua_s *rua)
{
    if (!rua->keepalive_answer.load())
        return;
    pthread_mutex_lock(&rua->sock_lock);
    // Only between whole units: a header in the middle of one would break the stream.
    if (!send_ring_mid_unit(&rua->ring) && rua->keepalive_answer.exchange(false)) {
        uint8_t keepalive[16];
        link_header(WQP_LINK_KEEPALIVE, keepalive);
        utl_socket_send_timeout(rua->sock.load(), keepalive, 16, 100);
    }
    pthread_mutex_unlock(&rua->sock_lock);
}

// Ends a connection whose camera stopped taking data: the receive thread sees the socket
// fail and reports status 8.
void give_up_stalled(rua_s *rua)
{
    ZLOG_E(RUA_FMT "send stalled for %d ms, connection lost", RUA_ARGS(rua), (int)kSendStallMs);
    pthread_mutex_lock(&rua->sock_lock);
    int sock = rua->sock.load();
    if (sock >= 0)
        shutdown(sock, SHUT_RDWR);
    pthread_mutex_unlock(&rua->sock_lock);
}

// Sends queued units until the ring is empty, someone else is sending, the socket failed
// or the thread is told to stop. *stall_since tracks a head unit that makes no progress.
void drain_ring(rua_s *rua, uint64_t *stall_since)
{
    while (rua->send_run.load() && rua->state.load() == ZEPL_CONN_CONNECTED) {
        answer_keepalive_between_units(rua);
        send_ring_unit_s unit;
        uint32_t available = 0;
        int r = send_ring_peek(&rua->ring, &unit, &available);
        if (r == SEND_RING_TOO_SHORT) {
            ZLOG_E(RUA_FMT "send data is corrupted", RUA_ARGS(rua));
            return;
        }
        if (r != SEND_RING_UNIT) {
            *stall_since = 0;
            return;
        }
        bool failed = false;
        pthread_mutex_lock(&rua->sock_lock);
        uint32_t sent = tcp_send_unit(rua->sock.load(), &unit, kSendWaitMs, &failed);
        pthread_mutex_unlock(&rua->sock_lock);
        bool progressed = sent > unit.sent;
        if (send_ring_release(&rua->ring, &unit, sent) || progressed) {
            *stall_since = 0;
            continue;
        }
        if (failed)
            return; // the receive thread notices the broken socket
        uint64_t now = utl_tick_ms();
        if (*stall_since == 0)
            *stall_since = now;
        else if (now - *stall_since > kSendStallMs) {
            give_up_stalled(rua);
            *stall_since = 0;
            return;
        }
    }
}

} // namespace

uint32_t tcp_send_unit(int sock, const send_ring_unit_s *unit, int timeout_ms, bool *failed)
{
    uint32_t done = unit->sent;
    uint32_t total = send_ring_unit_wire_len(unit);
    uint64_t deadline = utl_tick_ms() + (uint64_t)(timeout_ms > 0 ? timeout_ms : 0);
    *failed = sock < 0;
    while (!*failed && done < total) {
        iovec iov[3];
        msghdr msg = {};
        msg.msg_iov = iov;
        msg.msg_iovlen = (size_t)unit_pieces(unit, done, iov);
        ssize_t n = sendmsg(sock, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += (uint32_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *failed = true;
            break;
        }
        uint64_t now = utl_tick_ms();
        if (now >= deadline)
            break;
        pollfd p = {sock, POLLOUT, 0};
        if (poll(&p, 1, (int)(deadline - now)) < 0 && errno != EINTR)
            *failed = true;
    }
    return done;
}

void tcp_client_answer_keepalive(rua_s *rua)
{
    rua->keepalive_answer = true;
    zepl_sem_post(&rua->send_sem);
}

void *_tcp_send_thread(void *arg)
{
    rua_s *rua = static_cast<rua_s *>(arg);
    uint64_t stall_since = 0;
    while (rua->send_run.load()) {
        if (rua->state.load() != ZEPL_CONN_CONNECTED) {
            zepl_sem_nap(&rua->send_sem, 1000);
            continue;
        }
        // A wake-up says "look at the ring", not "one unit": everything queued goes now.
        // A stalled head unit is retried without waiting for a new wake-up.
        if (stall_since == 0)
            zepl_sem_wait(&rua->send_sem, 1000);
        drain_ring(rua, &stall_since);
        answer_keepalive_between_units(rua);
    }
    if (rua->state.load() == ZEPL_CONN_CLOSED && !send_ring_mid_unit(&rua->ring)) {
        uint8_t bye[16];
        link_header(WQP_LINK_DISCONNECT, bye);
        pthread_mutex_lock(&rua->sock_lock);
        if (rua->sock.load() >= 0)
            utl_socket_send_timeout(rua->sock.load(), bye, 16, 200);
        pthread_mutex_unlock(&rua->sock_lock);
    }
    ZLOG_I(RUA_FMT "send thread exit ...", RUA_ARGS(rua));
    return nullptr;
}

int tcp_client_start_send_thread(rua_s *rua)
{
    rua->send_run = true;
    if (utl_thread_create(&rua->send_thread, _tcp_send_thread, rua, 0, "zepl-send") != 0) {
        rua->send_run = false;
        return -1;
    }
    rua->send_thread_started = true;
    return 0;
}
