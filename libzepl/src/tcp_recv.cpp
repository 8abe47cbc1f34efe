/*
 * tcp_recv.cpp - a connection's receive thread: connect and log in, read units, watch
 * keepalives and media flow, report every status change and reconnect.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

#include "rua.h"
#include "tcp_client.h"
#include "utl_encrypt.h"
#include "utl_socket.h"
#include "utl_thread.h"

#define LOG_TAG "TC"
#include "log.h"

namespace {

constexpr int kKeepaliveTimeoutMs = 10000;
constexpr int kSocketBufSize = 1048576;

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
            int type = auth.auth_type == 0 ? 1 : auth.auth_type;
            if (type > 2) {
                ZLOG_E(RUA_FMT "invalid sauth %d (%d)", RUA_ARGS(rua), type, auth.auth_type);
                reason = "authentication failed";
                status = ZEPL_CONN_AUTH_FAILED;
            } else if (!build_login(rua, &auth, type, cred, &login, &reason)) {
                status = ZEPL_CONN_AUTH_FAILED;
            } else {
                status = send_login(rua, &login, &reason);
            }
        }
    }
    if (status == ZEPL_CONN_CONNECTED) {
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

// Reads and handles one unit (or a quiet second); false when the connection is over.
bool receive_once(rua_s *rua, uint64_t *last_keepalive, uint64_t *last_media)
{
    uint8_t raw[16];
    int n = utl_socket_recv_timeout(rua->sock, raw, 16, 1000);
    if (n < 0) {
        ZLOG_E(RUA_FMT "recv ret %d", RUA_ARGS(rua), n);
        rua->state = ZEPL_CONN_LOST;
        return false;
    }
    uint64_t now = utl_tick_ms();
    if (n == 0) {
        if (now - *last_keepalive > (uint64_t)kKeepaliveTimeoutMs) {
            ZLOG_E(RUA_FMT "keepalive timeout", RUA_ARGS(rua));
            rua->state = ZEPL_CONN_LOST;
            return false;
        }
        if (rua->media_bits.load() == 0) {
            *last_media = now;
        } else if (now - *last_media > (uint64_t)rua->media_timeout_ms.load()) {
            ZLOG_E(RUA_FMT "recv media data timeout", RUA_ARGS(rua));
            rua->state = ZEPL_CONN_LOST;
            return false;
        }
        return true;
    }
    if (n < 16) {
        ZLOG_E(RUA_FMT "recv invalid msg length %d", RUA_ARGS(rua), n);
        return true;
    }
    wqp_link_header_s h;
    wqp_link_header_decode(raw, 16, &h);
    if (h.magic != WQP_LINK_MAGIC) {
        ZLOG_E(RUA_FMT "recv data is corrupted", RUA_ARGS(rua));
        utl_socket_clear_recv_buf(rua->sock);
        return true;
    }
    switch (h.link_code) {
    case WQP_LINK_DISCONNECT:
        ZLOG_E(RUA_FMT "peer disconnected actively", RUA_ARGS(rua));
        rua->state = ZEPL_CONN_PEER_CLOSED;
        return false;
    case WQP_LINK_KEEPALIVE:
        rua->keepalive_answer = true;
        zepl_sem_post(&rua->send_sem);
        *last_keepalive = now;
        return true;
    case WQP_LINK_DATA:
        break;
    default:
        ZLOG_W(RUA_FMT "recv invalid msg %x", RUA_ARGS(rua), h.link_code);
        return true;
    }
    if (h.body_length == 0 || h.body_length > (uint32_t)rua->recv_buf_size) {
        ZLOG_E(RUA_FMT "recv invalid head data len %d", RUA_ARGS(rua), (int)h.body_length);
        return true;
    }
    int got = utl_socket_recv_timeout(rua->sock, rua->recv_buf, (int)h.body_length, 3000);
    if (got != (int)h.body_length) {
        ZLOG_E(RUA_FMT "recv data %d timeout", RUA_ARGS(rua), got);
        if (got < 0) {
            rua->state = ZEPL_CONN_LOST;
            return false;
        }
        return true;
    }
    rua->recv_buf[got] = 0;
    int cls = tcp_client_dispatch(rua, rua->recv_buf, got);
    if (cls < 0x20)
        *last_media = utl_tick_ms();
    return true;
}

// Runs one connected session until it ends; the final state is in rua->state.
void connected_loop(rua_s *rua)
{
    uint64_t last_keepalive = utl_tick_ms();
    uint64_t last_media = last_keepalive;
    while (rua->state.load() == ZEPL_CONN_CONNECTED) {
        if (rua->close_flag.load()) {
            rua->state = ZEPL_CONN_CLOSED;
            break;
        }
        if (!receive_once(rua, &last_keepalive, &last_media))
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
            tcp_client_send_internal_cmd(rua, bits);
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
