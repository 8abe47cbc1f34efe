/*
 * tcp_recv.cpp - a connection's receive thread: connect and log in, read units, watch
 * keepalives and media flow, report every status change and reconnect. A stream that loses
 * its framing (bad magic, a header or body that stops short, a body over the buffer) is
 * never resynchronised by guesswork: the session ends as lost and logs in afresh.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

#include "rua.h"
#include "tcp_auth_memory.h"
#include "tcp_client.h"
#include "tcp_rx.h"
#include "utl_encrypt.h"
#include "utl_socket.h"
#include "utl_thread.h"

#define LOG_TAG "TC"
#include "log.h"

namespace {

constexpr int kKeepaliveTimeoutMs = 10000;
constexpr int kSocketBufSize = 1048576;
constexpr int kBodyWaitMs = 3000;
// Bodies of units this side does not know are skipped by their length up to this size; a
// larger length means the stream is garbage.
constexpr uint32_t kMaxSkippedBody = 16u * 1024 * 1024;

struct credentials_s {
    char user[32];
    char password[32];
};

void read_credentials(rua_s *rua, credentials_s *out)
{
    pthread_mutex_lock(&rua->param_lock);
    memcpy(out->user, rua->user, sizeof out->user);
    memcpy(out->password, rua->password, sizeof out->password);
    pthread_mutex_unlock(&rua->param_lock);
}

int connect_result_status(uint16_t result, rua_s *rua, const char **reason)
{
    switch (result) {
    case 0xE002: *reason = "authentication failed"; return ZEPL_CONN_AUTH_FAILED;
    case 0xE003: *reason = "maximum connections exceeded"; return ZEPL_CONN_MAX_CONN;
    case 0xE004: *reason = "no channel service"; return ZEPL_CONN_NO_CHANNEL;
    case 0xE008: *reason = "out of memory"; return ZEPL_CONN_NO_RESOURCE;
    case 0xE009: *reason = "device is upgrading"; return ZEPL_CONN_UPGRADING;
    default:
        ZLOG_E(RUA_FMT "recv unknown connect result 0x%x", RUA_ARGS(rua), result);
        *reason = "Other errors";
        return ZEPL_CONN_FAILED;
    }
}

// Reads the camera's challenge; false with *reason when the answer is unusable.
bool read_challenge(rua_s *rua, wqp_auth_info_s *auth, const char **reason)
{
    memset(auth, 0, sizeof *auth);
    uint8_t raw[64];
    int n = utl_socket_recv_timeout(rua->sock, raw, 16, 1000);
    if (n < 16) {
        ZLOG_W(RUA_FMT "recv no auth info header", RUA_ARGS(rua));
        return true; // no challenge: the camera takes the plain proof
    }
    wqp_link_header_s h;
    wqp_link_header_decode(raw, 16, &h);
    if (h.magic != WQP_LINK_MAGIC || h.link_code != WQP_LINK_AUTH) {
        ZLOG_E(RUA_FMT "recv invalid response %x %x", RUA_ARGS(rua), h.magic, h.link_code);
        *reason = "connect succeeded, but recv invalid response";
        return false;
    }
    if (utl_socket_recv_timeout(rua->sock, raw, 64, 1000) != 64) {
        ZLOG_E(RUA_FMT "recv auth info failed", RUA_ARGS(rua));
        *reason = "connect succeeded, but recv invalid response";
        return false;
    }
    wqp_auth_info_decode(raw, 64, auth);
    ZLOG_I(RUA_FMT "recv auth %d (%s %s)", RUA_ARGS(rua), auth->auth_type, auth->challenge, auth->camera_proof);
    return true;
}

// The login type the camera's challenge asks for, or 0 with *reason when it is refused: a
// type above 2, or the plain login (type 1 or no challenge) from a camera that offered the
// challenge login earlier in this run, which only a host posing as the camera would do.
int login_type(rua_s *rua, const wqp_auth_info_s *auth, const char **reason)
{
    int type = auth->auth_type == 0 ? 1 : auth->auth_type;
    if (type > 2) {
        ZLOG_E(RUA_FMT "invalid sauth %d (%d)", RUA_ARGS(rua), type, auth->auth_type);
        *reason = "authentication failed";
        return 0;
    }
    if (type == 1 && tcp_auth_memory_offered_challenge(rua->ip, rua->port)) {
        ZLOG_E(RUA_FMT "auth downgrade refused: the camera offered auth 2 before, now %d", RUA_ARGS(rua),
               auth->auth_type);
        *reason = "authentication failed";
        return 0;
    }
    return type;
}

// Fills the login record for the auth type; false with *reason when the camera fails its proof.
bool build_login(rua_s *rua, const wqp_auth_info_s *auth, int type, const credentials_s *cred,
                 wqp_login_info_s *login, const char **reason)
{
    memset(login, 0, sizeof *login);
    login->auth_type = (uint8_t)type;
    snprintf(login->user_name, sizeof login->user_name, "%s", cred->user);
    ZLOG_I(RUA_FMT "auth %d", RUA_ARGS(rua), type);
    if (type == 1) {
        utl_encrypt_pwd(cred->password, nullptr, 1, login->password_proof, sizeof login->password_proof);
        return true;
    }
    char port_text[16], expect[16];
    snprintf(port_text, sizeof port_text, "%08d", utl_socket_get_local_port(rua->sock));
    utl_encrypt_pwd(port_text, nullptr, 1, expect, sizeof expect);
    if (strcmp(expect, auth->camera_proof) != 0) {
        ZLOG_E(RUA_FMT "invalid auth %s", RUA_ARGS(rua), auth->camera_proof);
        *reason = "authentication failed";
        return false;
    }
    tcp_auth_memory_note_challenge(rua->ip, rua->port);
    utl_encrypt_pwd(auth->challenge, auth->camera_proof, 2, login->login_key, sizeof login->login_key);
    utl_encrypt_pwd(cred->password, login->login_key, 2, login->password_proof, sizeof login->password_proof);
    return true;
}

// Sends the login and reads the connect answer: the resulting status.
int send_login(rua_s *rua, const wqp_login_info_s *login, const char **reason)
{
    wqp_login_info_encode(login, rua->connect_body);
    utl_socket_set_send_buf_size(rua->sock, kSocketBufSize);
    utl_socket_set_recv_buf_size(rua->sock, rua->recv_buf_size);
    wqp_link_header_s h = {WQP_LINK_MAGIC, WQP_VERSION, {0, 0, 0}, WQP_LINK_CONNECT, (uint16_t)rua->channel,
                           (uint32_t)rua->connect_body_len};
    uint8_t raw[16];
    wqp_link_header_encode(&h, raw);
    utl_socket_send_timeout(rua->sock, raw, 16, 1000);
    utl_socket_send_timeout(rua->sock, rua->connect_body, rua->connect_body_len, 1000);
    if (utl_socket_recv_timeout(rua->sock, raw, 16, 3000) < 16) {
        *reason = "connect succeeded, but recv no response";
        return ZEPL_CONN_FAILED;
    }
    wqp_link_header_decode(raw, 16, &h);
    if (h.magic != WQP_LINK_MAGIC || h.link_code != WQP_LINK_CONNECT) {
        *reason = "connect succeeded, but recv invalid response";
        return ZEPL_CONN_FAILED;
    }
    if (h.link_value == 0)
        return ZEPL_CONN_CONNECTED;
    return connect_result_status(h.link_value, rua, reason);
}

// Connects and logs in with the given credentials: 1 on success, else the failure status
// (already reported unless the connection is being closed).
int _tcp_connect(rua_s *rua, const credentials_s *cred)
{
    ZLOG_I("rua %p ready to connect", (void *)rua);
    rua->state = 0;
    tcp_client_close_socket(rua);
    const char *reason = "create socket failed";
    int status = ZEPL_CONN_NO_RESOURCE;
    rua->sock = utl_socket_create(SOCK_STREAM);
    if (rua->sock >= 0) {
        utl_socket_set_block(rua->sock, 0);
        utl_socket_set_nodelay(rua->sock);
        reason = "connect timeout";
        status = ZEPL_CONN_FAILED;
        wqp_auth_info_s auth;
        wqp_login_info_s login;
        if (utl_socket_connect(rua->sock, rua->ip, rua->port, rua->connect_timeout_ms) == 0 &&
            read_challenge(rua, &auth, &reason)) {
            int type = login_type(rua, &auth, &reason);
            if (type == 0) {
                status = ZEPL_CONN_AUTH_FAILED;
            } else if (!build_login(rua, &auth, type, cred, &login, &reason)) {
                status = ZEPL_CONN_AUTH_FAILED;
            } else {
                status = send_login(rua, &login, &reason);
            }
        }
    }
    if (status == ZEPL_CONN_CONNECTED) {
        send_ring_new_stream(&rua->ring);
        tcp_rx_reset(rua);
        rua->state = ZEPL_CONN_CONNECTED;
        return status;
    }
    ZLOG_E(RUA_FMT "connect failed: %s", RUA_ARGS(rua), reason);
    tcp_client_close_socket(rua);
    rua->state = status;
    if (!rua->close_flag.load())
        tcp_client_report(rua, status);
    return status;
}

struct session_clocks_s {
    uint64_t last_keepalive;
    uint64_t last_media;
};

// Ends the session as lost (status 8).
bool session_lost(rua_s *rua)
{
    rua->state = ZEPL_CONN_LOST;
    return false;
}

// The keepalive and media time-outs, checked on every pass whether or not a unit arrived,
// so a camera that keeps sending something cannot hide a missing keepalive or media flow.
bool timeouts_ok(rua_s *rua, session_clocks_s *c, uint64_t now)
{
    if (now - c->last_keepalive > (uint64_t)kKeepaliveTimeoutMs) {
        ZLOG_E(RUA_FMT "keepalive timeout", RUA_ARGS(rua));
        return session_lost(rua);
    }
    if (rua->media_bits.load() == 0) {
        c->last_media = now;
    } else if (now - c->last_media > (uint64_t)rua->media_timeout_ms.load()) {
        ZLOG_E(RUA_FMT "recv media data timeout", RUA_ARGS(rua));
        return session_lost(rua);
    }
    return true;
}

// How long the next header read may wait: at most a second, less when a time-out falls due.
int header_wait_ms(rua_s *rua, const session_clocks_s *c, uint64_t now)
{
    int64_t wait = 1000;
    int64_t keepalive_left = (int64_t)(c->last_keepalive + kKeepaliveTimeoutMs) - (int64_t)now + 1;
    if (keepalive_left < wait)
        wait = keepalive_left;
    if (rua->media_bits.load() != 0) {
        int64_t media_left = (int64_t)(c->last_media + (uint64_t)rua->media_timeout_ms.load()) - (int64_t)now + 1;
        if (media_left < wait)
            wait = media_left;
    }
    return wait < 1 ? 1 : (int)wait;
}

// Reads and drops a body whose meaning is unknown, so the next header is read where it
// lies; false (lost) when the body stops short.
bool skip_body(rua_s *rua, uint32_t length)
{
    if (length > kMaxSkippedBody) {
        ZLOG_E(RUA_FMT "recv invalid head data len %u", RUA_ARGS(rua), length);
        return session_lost(rua);
    }
    while (length > 0) {
        int chunk = length < (uint32_t)rua->recv_buf_size ? (int)length : rua->recv_buf_size;
        int got = tcp_rx_read(rua, rua->recv_buf, chunk, kBodyWaitMs);
        if (got != chunk) {
            ZLOG_E(RUA_FMT "recv data %d timeout", RUA_ARGS(rua), got);
            return session_lost(rua);
        }
        length -= (uint32_t)chunk;
    }
    return true;
}

// Reads a data unit's body and hands it on. A body that does not fit the buffer or stops
// short leaves the stream out of step: the session ends as lost and reconnects.
bool receive_data(rua_s *rua, const wqp_link_header_s *h, session_clocks_s *c)
{
    if (h->body_length == 0) {
        ZLOG_E(RUA_FMT "recv invalid head data len %d", RUA_ARGS(rua), 0);
        return true; // nothing follows the header: the stream is still in step
    }
    if (h->body_length > (uint32_t)rua->recv_buf_size) {
        ZLOG_E(RUA_FMT "recv invalid head data len %u", RUA_ARGS(rua), h->body_length);
        return session_lost(rua);
    }
    int got = tcp_rx_read(rua, rua->recv_buf, (int)h->body_length, kBodyWaitMs);
    if (got != (int)h->body_length) {
        ZLOG_E(RUA_FMT "recv data %d timeout", RUA_ARGS(rua), got);
        return session_lost(rua);
    }
    rua->recv_buf[got] = 0;
    int cls = tcp_client_dispatch(rua, rua->recv_buf, got);
    if (cls < 0x20)
        c->last_media = utl_tick_ms();
    return true;
}

bool handle_unit(rua_s *rua, const wqp_link_header_s *h, session_clocks_s *c, uint64_t now)
{
    switch (h->link_code) {
    case WQP_LINK_DISCONNECT:
        ZLOG_E(RUA_FMT "peer disconnected actively", RUA_ARGS(rua));
        rua->state = ZEPL_CONN_PEER_CLOSED;
        return false;
    case WQP_LINK_KEEPALIVE:
        tcp_client_answer_keepalive(rua);
        c->last_keepalive = now;
        return skip_body(rua, h->body_length);
    case WQP_LINK_DATA:
        return receive_data(rua, h, c);
    default:
        ZLOG_W(RUA_FMT "recv invalid msg %x", RUA_ARGS(rua), h->link_code);
        return skip_body(rua, h->body_length);
    }
}

// Reads and handles one unit (or waits until a time-out may fall due); false when the
// connection is over.
bool receive_once(rua_s *rua, session_clocks_s *c)
{
    uint8_t raw[16];
    int n = tcp_rx_read(rua, raw, 16, header_wait_ms(rua, c, utl_tick_ms()));
    if (n > 0 && n < 16) {
        // A header that started arrives whole, or the stream has lost its framing.
        int rest = tcp_rx_read(rua, raw + n, 16 - n, kBodyWaitMs);
        if (rest != 16 - n) {
            ZLOG_E(RUA_FMT "recv invalid msg length %d", RUA_ARGS(rua), n + (rest > 0 ? rest : 0));
            return session_lost(rua);
        }
        n = 16;
    }
    if (n < 0) {
        ZLOG_E(RUA_FMT "recv ret %d", RUA_ARGS(rua), n);
        return session_lost(rua);
    }
    uint64_t now = utl_tick_ms();
    if (n == 16) {
        wqp_link_header_s h;
        wqp_link_header_decode(raw, 16, &h);
        if (h.magic != WQP_LINK_MAGIC) {
            // Where the next unit starts cannot be known: end and log in afresh.
            ZLOG_E(RUA_FMT "recv data is corrupted", RUA_ARGS(rua));
            return session_lost(rua);
        }
        if (!handle_unit(rua, &h, c, now))
            return false;
        now = utl_tick_ms();
    }
    return timeouts_ok(rua, c, now);
}

// Runs one connected session until it ends; the final state is in rua->state.
void connected_loop(rua_s *rua)
{
    session_clocks_s clocks;
    clocks.last_keepalive = utl_tick_ms();
    clocks.last_media = clocks.last_keepalive;
    while (rua->state.load() == ZEPL_CONN_CONNECTED) {
        if (rua->close_flag.load()) {
            rua->state = ZEPL_CONN_CLOSED;
            break;
        }
        if (!receive_once(rua, &clocks))
            break;
    }
}

uint64_t now_s()
{
    return utl_tick_ms() / 1000;
}

} // namespace

void *_tcp_recv_thread(void *arg)
{
    rua_s *rua = static_cast<rua_s *>(arg);
    rua->recv_loop = true;
    tcp_client_activate(rua);
    bool failed_before = false;
    uint64_t last_failure_s = 0;
    credentials_s used = {};

    while (rua->recv_loop.load()) {
        if (rua->close_flag.load()) {
            rua->state = ZEPL_CONN_CLOSED;
            tcp_client_report(rua, ZEPL_CONN_CLOSED);
            break;
        }
        bool auto_reconnect;
        int interval_s;
        tcp_client_reconnect_settings(&auto_reconnect, &interval_s);
        if (failed_before && !auto_reconnect)
            break;
        credentials_s now;
        read_credentials(rua, &now);
        bool changed = memcmp(&now, &used, sizeof now) != 0;
        if (changed) {
            used = now;
        } else if (failed_before && now_s() - last_failure_s < (uint64_t)interval_s) {
            zepl_sem_wait(&rua->wake, 1000);
            continue;
        }
        if (_tcp_connect(rua, &used) != ZEPL_CONN_CONNECTED) {
            failed_before = true;
            last_failure_s = now_s();
            continue;
        }
        if (!rua->send_thread_started && tcp_client_start_send_thread(rua) != 0) {
            ZLOG_E(RUA_FMT "create send thread failed", RUA_ARGS(rua));
            rua->state = ZEPL_CONN_NO_RESOURCE;
            tcp_client_report(rua, ZEPL_CONN_NO_RESOURCE);
            break;
        }
        if (rua->channel == 0 || rua->channel == 1) {
            int bits = (int)rua->media_bits.load();
            ZLOG_I("rua %p auto set media trans ctrl %d", (void *)rua, bits);
            tcp_client_send_internal_cmd(rua->handle, bits);
        }
        if (rua->close_flag.load()) {
            rua->state = ZEPL_CONN_CLOSED;
            tcp_client_report(rua, ZEPL_CONN_CLOSED);
            break;
        }
        tcp_client_report(rua, ZEPL_CONN_CONNECTED);
        connected_loop(rua);
        failed_before = true;
        last_failure_s = now_s();
        int state = rua->state.load();
        tcp_client_report(rua, state);
        if (state == ZEPL_CONN_CLOSED)
            break;
        zepl_sem_wait(&rua->wake, 1000);
    }
    tcp_client_destroy(rua);
    return nullptr;
}
