/*
 * zepl_sdk_lan.cpp - the LAN exports: service start and stop, search, ready messages, the
 * request/answer exchanges over the LAN, and the dispatcher of received datagrams.
 */
#include <arpa/inet.h>
#include <cstdlib>

#include "broadcast.h"
#include "wire.h"
#include "zepl_lan_match.h"
#include "zepl_msg.h"
#include "zepl_pending.h"
#include "zepl_sdk_state.h"

#define LOG_TAG "ZEPL"
#include "log.h"

namespace {

// One fixed wait applies to every LAN exchange regardless of message code, unlike connection
// requests, which take their wait from zepl_msg_wait_ms.
constexpr int kLanWaitMs = 5000;
// _bc_send_req_recv_rsp enforces this before the message is built into a WQP_LAN_MAX_SEND-byte
// stack buffer.
constexpr int kLanMaxPayload = WQP_LAN_MAX_SEND - WQP_MSG_HEADER_SIZE; // 1023

// Any path other than multicast maps to the broadcast port.
int lan_port(int path)
{
    return path == WQP_LAN_SRV_MULTICAST ? WQP_LAN_MULTICAST_PORT : WQP_LAN_BROADCAST_PORT;
}

bool lan_running_checked()
{
    if (!g_sdk.lan_running.load()) {
        ZLOG_E("lan service is not running");
        return false;
    }
    return true;
}

} // namespace

// The datagram handler of the LAN service; runs on the monitor thread.
void _func_broadcast_data_callback(int path, const char *ip, int port, uint8_t *data, int length)
{
    // Runs on the monitor thread, so lan_cb is read once through its atomic. A concurrent stop
    // then either delivers through the old callback or skips it, never a torn pointer.
    if (!_check_msg_valid(data, length))
        return;
    wqp_msg_header_s h;
    wqp_msg_header_decode(data, (size_t)length, &h);
    // The payload pointer is null when the header announces no payload, so lan_cb can receive a
    // null pointer with length 0.
    const uint8_t *payload = h.length > 0 ? data + WQP_MSG_HEADER_SIZE : nullptr;
    if (wqp_msg_class(h.code) == WQP_CLASS_LAN_ANSWER) {
        zepl_lan_cb cb = g_sdk.lan_cb.load();
        if (cb)
            cb(path, ip, port, payload, h.length);
        return;
    }
    // Token 0 belongs to no exchange, for example an answer to ZEPL_LanSearchOnce's tokenless
    // search.
    if (h.token == 0)
        return;
    struct in_addr sender = {};
    inet_pton(AF_INET, ip, &sender);
    // The sender address is compared in network byte order, the same form as the camera.s_addr
    // that send_and_wait registered.
    int match = zepl_lan_match_check(h.token, path, sender.s_addr, h.code);
    // Other cameras' answers are routine (the datagram reached the whole segment); the named
    // camera's address with the wrong path or code is not.
    if (match == ZEPL_LAN_MATCH_OTHER) {
        ZLOG_I("drop answer %x from %s:%d: not the exchange's camera", h.code, ip, port);
        return;
    }
    if (match == ZEPL_LAN_MATCH_FORGED) {
        ZLOG_W("drop answer %x from %s:%d on path %d: not the exchange's path or code", h.code, ip, port, path);
        return;
    }
    // Only a full match is stored. Any other match value is handled as a token nobody waits for.
    int stored = match == ZEPL_LAN_MATCH_OK ? zepl_pending_store(h.token, &h, payload, h.length)
                                            : (int)ZEPL_PENDING_NOT_FOUND;
    if (stored == ZEPL_PENDING_NOT_FOUND)
        ZLOG_I("found no userdata %p", (void *)(uintptr_t)h.token);
    else if (stored == ZEPL_PENDING_NO_MEMORY)
        ZLOG_E("malloc msg data %d bytes failed", h.length);
}

// Called with g_sdk.lock held, as ZEPL_StopLanService does. The callback and ability are cleared
// only after broadcast_stop returns, and lan_running is cleared last.
void zepl_lan_stop_nolock(void)
{
    if (!g_sdk.lan_running.load())
        return;
    broadcast_stop();
    g_sdk.lan_ability.store(0);
    g_sdk.lan_cb.store(nullptr);
    g_sdk.lan_running.store(false);
}

extern "C" ZEPL_API int ZEPL_StartLanService(int ability, zepl_lan_cb lan_cb)
{
    // The lock serialises this against another start or a stop, so two services cannot be started
    // at once.
    std::lock_guard<std::mutex> guard(g_sdk.lock);
    if (!g_sdk.running.load()) {
        ZLOG_E("net sdk is not running");
        return ZEPL_ERR_NOT_INITED;
    }
    if (g_sdk.lan_running.load()) {
        ZLOG_E("lan service is running");
        return ZEPL_ERR_RUNNING;
    }
    // Value 1 enables broadcast and value 2 enables multicast. An ability of 4 passes this test,
    // but both ports then stay -1, so it fails just below with ZEPL_ERR_SERVICE.
    if ((ability & 0x7) == 0) {
        ZLOG_E("ability %x is invalid", ability);
        return ZEPL_ERR_PARAM;
    }
    if (!lan_cb) {
        ZLOG_E("callback function can not be null");
        return ZEPL_ERR_PARAM;
    }
    // 0 is passed for an enabled path and -1 for a disabled one.
    int bc_port = (ability & 1) ? 0 : -1;
    int mc_port = (ability & 2) ? 0 : -1;
    if (bc_port < 0 && mc_port < 0)
        return ZEPL_ERR_SERVICE;
    // The callback is in place before the monitor can receive its first datagram.
    g_sdk.lan_cb.store(lan_cb);
    if (broadcast_start(bc_port, mc_port, _func_broadcast_data_callback) != ZEPL_OK) {
        // The callback is withdrawn again on failure, so a failed start leaves no callback behind.
        g_sdk.lan_cb.store(nullptr);
        return ZEPL_ERR_SERVICE;
    }
    // The ability is stored before running is set, so a search that sees the service running also
    // reads its ability.
    g_sdk.lan_ability.store(ability);
    g_sdk.lan_running.store(true);
    return ZEPL_OK;
}

extern "C" ZEPL_API void ZEPL_StopLanService(void)
{
    std::lock_guard<std::mutex> guard(g_sdk.lock);
    zepl_lan_stop_nolock();
}

extern "C" ZEPL_API int ZEPL_LanSearchOnce(void)
{
    if (!lan_running_checked())
        return ZEPL_ERR_NOT_RUNNING;
    // The search is a bare header with token 0, so its answers never go to the pending list.
    uint8_t msg[WQP_MSG_HEADER_SIZE];
    zepl_msg_build(msg, sizeof msg, WQP_MSG_LAN_SEARCH, 0, 0, nullptr, 0);
    int ability = g_sdk.lan_ability.load();
    bool sent = false;
    if (ability & 1)
        sent = broadcast_send_data(WQP_LAN_SRV_BROADCAST, WQP_LAN_BROADCAST_PORT, msg, sizeof msg) == ZEPL_OK || sent;
    if (ability & 2)
        sent = broadcast_send_data(WQP_LAN_SRV_MULTICAST, WQP_LAN_MULTICAST_PORT, msg, sizeof msg) == ZEPL_OK || sent;
    return sent ? ZEPL_OK : ZEPL_ERR_SERVICE;
}

extern "C" ZEPL_API int ZEPL_SendLanMsg(int path, const char *dest, int port, const uint8_t *msg, int length)
{
    if (!lan_running_checked())
        return ZEPL_ERR_NOT_RUNNING;
    // This rejects only a null destination together with a non-positive port. A non-null dest with
    // port 0 passes here and fails below with ZEPL_ERR_SEND.
    if (!dest && port <= 0) {
        ZLOG_E("invalid destination  %p-%d", (const void *)dest, port);
        return ZEPL_ERR_PARAM;
    }
    if (!msg || length <= 0) {
        ZLOG_E("invalid msg data %p-%d", (const void *)msg, length);
        return ZEPL_ERR_PARAM;
    }
    if (!_check_msg_valid(msg, length))
        return ZEPL_ERR_PARAM;
    // An unknown path or a non-positive port returns ZEPL_ERR_SEND, not ZEPL_ERR_PARAM.
    if ((path != WQP_LAN_SRV_BROADCAST && path != WQP_LAN_SRV_MULTICAST) || port <= 0)
        return ZEPL_ERR_SEND;
    return broadcast_send_data(path, port, msg, length);
}

// Sends one LAN request and waits for the answer of the camera at camera (network order).
// True when the answer came; req then holds it.
static bool send_and_wait(zepl_pending_req_s *req, int path, const char *dest, uint32_t camera, uint16_t code,
                          uint32_t param, const void *payload, int length, int *result)
{
    uint64_t token = zepl_pending_token(req);
    // The match entry is registered before sending, so an answer that arrives at once is already
    // recognised. It is removed after the wait whatever the outcome.
    if (!zepl_lan_match_add(token, path, camera, code)) {
        *result = ZEPL_ERR_NO_MEMORY;
        return false;
    }
    uint8_t msg[WQP_LAN_MAX_SEND];
    int size = zepl_msg_build(msg, sizeof msg, code, param, token, payload, length);
    *result = ZEPL_SendLanMsg(path, dest, lan_port(path), msg, size);
    bool answered = *result == ZEPL_OK && zepl_pending_wait(req, kLanWaitMs);
    zepl_lan_match_remove(token);
    // Only a successful send followed by silence becomes ZEPL_ERR_NO_RESPONSE. Send errors pass
    // through unchanged.
    if (*result == ZEPL_OK && !answered) {
        ZLOG_E("msg %x recv no response", code);
        *result = ZEPL_ERR_NO_RESPONSE;
    }
    return answered;
}

// One LAN request and its answer. dest is the camera's IPv4 address: the datagram still goes
// to the whole segment, and only that camera's answer is taken. On 100 *answer holds the
// request with the answer; the caller frees it.
static int _bc_send_req_recv_rsp(int path, const char *dest, uint16_t code, uint32_t param, const void *payload,
                                 int length, zepl_pending_req_s **answer)
{
    *answer = nullptr;
    // The length is checked before anything else, so an oversized payload costs neither a pending
    // request nor a match entry.
    if (length > kLanMaxPayload) {
        ZLOG_E("invalid data %p-%d", payload, length);
        return ZEPL_ERR_PARAM;
    }
    struct in_addr camera = {};
    // dest must parse as a dotted IPv4 address, which becomes the camera filter. A null dest is
    // logged as "(null)".
    if (!dest || inet_pton(AF_INET, dest, &camera) != 1) {
        ZLOG_E("invalid destination %s: the camera's IPv4 address is needed", dest ? dest : "(null)");
        return ZEPL_ERR_PARAM;
    }
    // Unlike a connection request, the pending request here is not bound to a key. Answers are
    // filtered instead by the match entry that send_and_wait adds.
    zepl_pending_req_s *req = zepl_pending_create();
    if (!req)
        return ZEPL_ERR_NO_MEMORY;
    int result = ZEPL_OK;
    // On success the answer is detached and handed to the caller. Every failure frees it here.
    if (send_and_wait(req, path, dest, camera.s_addr, code, param, payload, length, &result)) {
        zepl_pending_unlink(req);
        if (req->header.result != ZEPL_OK)
            ZLOG_E("msg %x recv response %d", code, req->header.result);
        *answer = req;
        return ZEPL_OK;
    }
    zepl_pending_free(req);
    return result;
}

// Shared body of the LAN exports: the answer's result when the exchange worked.
static int lan_exchange(int path, const char *dest, uint16_t code, uint32_t param, const char *payload, int length)
{
    zepl_pending_req_s *answer = nullptr;
    int result = _bc_send_req_recv_rsp(path, dest, code, param, payload, length, &answer);
    if (result != ZEPL_OK)
        return result;
    result = answer->header.result;
    zepl_pending_free(answer);
    return result;
}

// A missing or empty payload is rejected here. A payload over kLanMaxPayload bytes is rejected
// later in _bc_send_req_recv_rsp.
static int lan_payload_export(int path, const char *dest, uint16_t code, const char *payload, int length)
{
    if (!lan_running_checked())
        return ZEPL_ERR_NOT_RUNNING;
    if (!payload || length <= 0) {
        ZLOG_E("param can not be null");
        return ZEPL_ERR_PARAM;
    }
    return lan_exchange(path, dest, code, 0, payload, length);
}

extern "C" ZEPL_API int ZEPL_LanSetNet(int path, const char *dest, const char *payload, int length)
{
    return lan_payload_export(path, dest, WQP_MSG_LAN_SET_NET, payload, length);
}

extern "C" ZEPL_API int ZEPL_LanSetVideoOSD(int path, const char *dest, const char *payload, int length)
{
    return lan_payload_export(path, dest, WQP_MSG_SET_VIDEO_OSD, payload, length);
}

extern "C" ZEPL_API int ZEPL_LanSetSystem(int path, const char *dest, const char *payload, int length)
{
    return lan_payload_export(path, dest, WQP_MSG_SET_SYSTEM, payload, length);
}

// value travels in the header's param field cast to uint32_t, so a negative int arrives as its
// two's-complement bit pattern. No payload is sent.
extern "C" ZEPL_API int ZEPL_EnableFactoryTestMode(int path, const char *dest, int value)
{
    if (!lan_running_checked())
        return ZEPL_ERR_NOT_RUNNING;
    return lan_exchange(path, dest, WQP_MSG_FACTORY_TEST_MODE, (uint32_t)value, nullptr, 0);
}
