/*
 * tcp_send.cpp - a connection's send thread: answers keepalives and drains the send ring
 * onto the socket, one unit at a time; sends the disconnect unit when the caller closed.
 */
#include <cstring>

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

void send_one_unit(rua_s *rua)
{
    send_ring_unit_s unit;
    uint32_t available = 0;
    int r = send_ring_peek(&rua->ring, &unit, &available);
    if (r == SEND_RING_EMPTY) {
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
    int n = utl_socket_send_timeout(sock, unit.header, 16, 100);
    if (n != 16)
        ZLOG_E(RUA_FMT "send error %d != %u", RUA_ARGS(rua), n, 16u);
    for (int piece = 0; piece < 2 && n == 16; ++piece) {
        int want = (int)unit.body_len[piece];
        if (want == 0)
            continue;
        int sent = utl_socket_send_timeout(sock, unit.body[piece], want, 100);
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
        if (rua->keepalive_answer.exchange(false)) {
            pthread_mutex_lock(&rua->sock_lock);
            utl_socket_send_timeout(rua->sock.load(), keepalive, 16, 100);
            pthread_mutex_unlock(&rua->sock_lock);
        }
        if (!zepl_sem_wait(&rua->send_sem, 200))
            continue;
        send_one_unit(rua);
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
