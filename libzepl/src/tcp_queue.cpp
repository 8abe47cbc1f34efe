/*
 * tcp_queue.cpp - what callers do to a live connection: queue units (sending at once from
 * the caller's thread when nothing else is on its way), close it, and change its settings.
 * Every operation starts by looking the handle up under the active list lock and keeps the
 * lock while it touches the connection, so a connection never ends under a caller.
 */
#include <cstdio>
#include <cstring>

#include "rua.h"
#include "tcp_client.h"

#define LOG_TAG "TC"
#include "log.h"

namespace {

// Sends the head unit right here when the ring was idle and nobody is writing to the
// socket: one thread hand-off less per request. Never waits for the socket; whatever is
// left goes to the send thread, which also keeps the order of everything queued later.
void send_now_or_wake(rua_s *rua, bool ring_was_idle)
{
    // Only on a logged-in connection: during a login the socket carries the login exchange.
    bool may_send = ring_was_idle && rua->state.load() == ZEPL_CONN_CONNECTED;
    if (may_send && pthread_mutex_trylock(&rua->sock_lock) == 0) {
        send_ring_unit_s unit;
        uint32_t available = 0;
        bool left_over = true;
        if (send_ring_peek(&rua->ring, &unit, &available) == SEND_RING_UNIT) {
            bool failed = false;
            uint32_t sent = tcp_send_unit(rua->sock.load(), &unit, 0, &failed);
            left_over = !send_ring_release(&rua->ring, &unit, sent) || !send_ring_idle(&rua->ring);
        }
        pthread_mutex_unlock(&rua->sock_lock);
        if (!left_over)
            return;
    }
    zepl_sem_post(&rua->send_sem);
}

int queue_unit_nolock(rua_s *rua, const uint8_t header[16], const uint8_t *p1, uint32_t n1, const uint8_t *p2,
                      uint32_t n2)
{
    bool was_idle = send_ring_idle(&rua->ring);
    uint32_t free_space = 0;
    if (send_ring_put(&rua->ring, header, p1, n1, p2, n2, &free_space) != 0) {
        ZLOG_W("rua=%p, data_len=%d, buf_size=%d, buf_free=%u", rua->handle, (int)(n1 + n2), (int)rua->ring.size,
               free_space);
        return ZEPL_ERR_BUF_FULL;
    }
    send_now_or_wake(rua, was_idle);
    return ZEPL_OK;
}

} // namespace

void tcp_client_disconnect(ZEPL_HANDLE handle)
{
    if (!tcp_client_started()) {
        ZLOG_E("tcp client was not inited");
        return;
    }
    if (!handle) {
        ZLOG_E("handle is null");
        return;
    }
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return;
    rua->close_flag = true;
    zepl_sem_post(&rua->wake);
    ZLOG_I("ready to destroy rua %p", handle);
    tcp_client_unlock();
}

int tcp_client_send_data(ZEPL_HANDLE handle, const wqp_msg_header_s *header, const uint8_t *payload, int len)
{
    if (!tcp_client_started()) {
        ZLOG_E("tcp client was not inited");
        return ZEPL_ERR_NOT_INITED;
    }
    if (!handle) {
        ZLOG_E("handle is null");
        return ZEPL_ERR_HANDLE;
    }
    if (!header) {
        ZLOG_E("data header can not be null");
        return ZEPL_ERR_PARAM;
    }
    if (len < 0) {
        ZLOG_E("invalid data length %d", len);
        return ZEPL_ERR_PARAM;
    }
    if (!payload && len >= 1) {
        ZLOG_E("invalid data %p-%d", (const void *)payload, len);
        return ZEPL_ERR_PARAM;
    }
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return r;
    if (rua->state.load() != ZEPL_CONN_CONNECTED) {
        tcp_client_unlock();
        ZLOG_E("rua %p is offline", handle);
        return ZEPL_ERR_PARAM;
    }
    wqp_link_header_s link = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, WQP_LINK_DATA, 0,
                              (uint32_t)(WQP_MSG_HEADER_SIZE + len)};
    uint8_t link_bytes[16], msg_bytes[WQP_MSG_HEADER_SIZE];
    wqp_link_header_encode(&link, link_bytes);
    wqp_msg_header_s msg = *header;
    msg.length = len;
    wqp_msg_header_encode(&msg, msg_bytes);
    r = queue_unit_nolock(rua, link_bytes, msg_bytes, WQP_MSG_HEADER_SIZE, payload, (uint32_t)len);
    tcp_client_unlock();
    return r;
}

int tcp_client_send_internal_cmd(ZEPL_HANDLE handle, int value)
{
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return r;
    wqp_link_header_s link = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, WQP_LINK_MEDIA_CTRL, (uint16_t)value, 0};
    uint8_t link_bytes[16];
    wqp_link_header_encode(&link, link_bytes);
    r = queue_unit_nolock(rua, link_bytes, nullptr, 0, nullptr, 0);
    tcp_client_unlock();
    return r;
}

void tcp_client_reset_send_buffer(ZEPL_HANDLE handle)
{
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return;
    send_ring_reset(&rua->ring);
    zepl_sem_drain(&rua->send_sem);
    tcp_client_unlock();
}

void tcp_client_set_mediadata_timeout(ZEPL_HANDLE handle, int ms)
{
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return;
    rua->media_timeout_ms = ms;
    ZLOG_I("rua %p set media data timeout %d", handle, ms);
    tcp_client_unlock();
}

int tcp_client_enable_media_transmit(ZEPL_HANDLE handle, int video, int audio)
{
    uint32_t value = (video ? 1u : 0u) + 2u * (audio ? 1u : 0u);
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return r;
    if (value == rua->media_bits.load()) {
        tcp_client_unlock();
        return ZEPL_OK;
    }
    wqp_link_header_s link = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, WQP_LINK_MEDIA_CTRL, (uint16_t)value, 0};
    uint8_t link_bytes[16];
    wqp_link_header_encode(&link, link_bytes);
    r = queue_unit_nolock(rua, link_bytes, nullptr, 0, nullptr, 0);
    if (r == ZEPL_OK) {
        rua->media_bits = value;
        ZLOG_I("rua %p set media trans ctrl %d", handle, (int)value);
    }
    tcp_client_unlock();
    return r;
}

int tcp_client_reset_connect_param(ZEPL_HANDLE handle, const char *user, const char *password)
{
    if (!user || !*user || !password || !*password) {
        // The password itself never goes into the log.
        ZLOG_E("username=%s(%p), password=%s(%p)", user ? user : "", (const void *)user,
               password && *password ? "***" : "", (const void *)password);
        return ZEPL_ERR_PARAM;
    }
    int r;
    rua_s *rua = tcp_client_lock_handle(handle, &r);
    if (!rua)
        return r;
    pthread_mutex_lock(&rua->param_lock);
    snprintf(rua->user, sizeof rua->user, "%s", user);
    snprintf(rua->password, sizeof rua->password, "%s", password);
    pthread_mutex_unlock(&rua->param_lock);
    zepl_sem_post(&rua->wake);
    ZLOG_I("rua %p set user %s, pwd %s", handle, user, "***");
    tcp_client_unlock();
    return ZEPL_OK;
}
