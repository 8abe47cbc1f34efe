/*
 * tcp_send.cpp - a connection's send thread: answers keepalives and drains the send ring
 * onto the socket, one unit at a time; sends the disconnect unit when the caller closed.
 */
#include <cstring>
#include <sys/socket.h>

#include "rua.h"
#include "tcp_client.h"
#include "utl_socket.h"
#include "utl_thread.h"

#define LOG_TAG "TC"
#include "log.h"

namespace {

void link_header(uint16_t code, uint8_t out[16])
{
    wqp_link_header_s h = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, code, 0, 0};
    wqp_link_header_encode(&h, out);
}

// Sends the next queued unit. An empty ring is only worth a line when the wake-up was not
// for a keepalive.
void send_one_unit(rua_s *rua, bool expect_unit)
{
    send_ring_unit_s unit;
    uint32_t available = 0;
    int r = send_ring_peek(&rua->ring, &unit, &available);
    if (r == SEND_RING_EMPTY) {
        if (expect_unit)
            ZLOG_D(RUA_FMT "get send data failed %d, %u", RUA_ARGS(rua), (int)available, rua->ring.size);
        return;
    }
    if (r == SEND_RING_TOO_SHORT) {
        wqp_link_header_s h;
        wqp_link_header_decode(unit.header, 16, &h);
        if (h.magic != WQP_LINK_MAGIC)
            ZLOG_E(RUA_FMT "send data is corrupted", RUA_ARGS(rua));
        else
            ZLOG_E(RUA_FMT "get send data failed %d, %d", RUA_ARGS(rua), (int)h.body_length, (int)available);
        return;
    }
    pthread_mutex_lock(&rua->sock_lock);
    int sock = rua->sock.load();
    // Header and body leave as one segment where they fit: every piece but the last is sent
    // with MSG_MORE, and the socket has no Nagle delay for the last one.
    int pieces = (unit.body_len[0] > 0) + (unit.body_len[1] > 0);
    int n = utl_socket_send_timeout_flags(sock, unit.header, 16, 100, pieces ? MSG_MORE : 0);
    if (n != 16)
        ZLOG_E(RUA_FMT "send error %d != %u", RUA_ARGS(rua), n, 16u);
    for (int piece = 0; piece < 2 && n == 16; ++piece) {
        int want = (int)unit.body_len[piece];
        if (want == 0)
            continue;
        bool more = piece == 0 && unit.body_len[1] > 0;
        int sent = utl_socket_send_timeout_flags(sock, unit.body[piece], want, 100, more ? MSG_MORE : 0);
        if (sent != want) {
            ZLOG_E(RUA_FMT "send error %d != %d", RUA_ARGS(rua), sent, want);
            break;
        }
    }
    pthread_mutex_unlock(&rua->sock_lock);
    send_ring_consume(&rua->ring, &unit);
}

} // namespace

void *_tcp_send_thread(void *arg)
{
    rua_s *rua = static_cast<rua_s *>(arg);
    uint8_t keepalive[16];
    link_header(WQP_LINK_KEEPALIVE, keepalive);
    while (rua->send_run.load()) {
        if (rua->state.load() != ZEPL_CONN_CONNECTED) {
            zepl_sem_nap(&rua->send_sem, 1000);
            continue;
        }
        // Every queued unit and every keepalive to answer posts the semaphore, so an idle
        // connection's send thread sleeps until there is work.
        if (!zepl_sem_wait(&rua->send_sem, 1000))
            continue;
        bool answer_keepalive = rua->keepalive_answer.exchange(false);
        if (answer_keepalive) {
            pthread_mutex_lock(&rua->sock_lock);
            utl_socket_send_timeout(rua->sock.load(), keepalive, 16, 100);
            pthread_mutex_unlock(&rua->sock_lock);
        }
        send_one_unit(rua, !answer_keepalive);
    }
    if (rua->state.load() == ZEPL_CONN_CLOSED) {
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
