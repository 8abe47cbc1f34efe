/*
 * zepl_sdk_conn.cpp - the connection exports, the request/answer mechanism over a
 * connection and the dispatcher of received data units.
 */
#include <cstring>

#include "tcp_client.h"
#include "wire.h"
#include "zepl_msg.h"
#include "zepl_pending.h"
#include "zepl_sdk_state.h"

#define LOG_TAG "ZEPL"
#include "log.h"

namespace {

// Decodes the video frame header from the payload and hands video_cb a frame whose data points
// into the received buffer, so no frame bytes are copied. Nothing is delivered when there is no
// callback, when length is 0 or negative, or when the header fails to decode.
void dispatch_video(ZEPL_HANDLE handle, const uint8_t *payload, int length, uint64_t ctx)
{
    wqp_video_frame_header_s h;
    if (!g_sdk.video_cb || length <= 0 || !wqp_video_frame_header_decode(payload, (size_t)length, &h))
        return;
    // Both lengths are widened to 64 bits before the sum, and the sum must equal the payload
    // length exactly. With 1000 payload bytes, header 32 with data 968 passes, while data 969 or
    // 967 drops the frame with no log.
    if ((uint64_t)h.header_length + h.data_length != (uint64_t)length)
        return;
    wqp_video_frame_s frame = {};
    frame.data = payload + h.header_length;
    frame.length = h.data_length;
    // The six attr16 entries are copied one by one because the header and frame types are distinct
    // structs.
    for (int i = 0; i < 6; ++i)
        frame.attr16[i] = h.attr16[i];
    frame.attr32 = h.attr32;
    frame.attr64 = h.attr64;
    g_sdk.video_cb(handle, &frame, ctx);
}

// Audio counterpart of dispatch_video, with the same callback, decode and exact-length checks
// before audio_cb runs.
void dispatch_audio(ZEPL_HANDLE handle, const uint8_t *payload, int length, uint64_t ctx)
{
    wqp_audio_frame_header_s h;
    if (!g_sdk.audio_cb || length <= 0 || !wqp_audio_frame_header_decode(payload, (size_t)length, &h))
        return;
    if ((uint64_t)h.header_length + h.data_length != (uint64_t)length)
        return;
    // Brace initialisation fills wqp_audio_frame_s in declaration order, so reordering that
    // struct's fields silently misassigns these values.
    wqp_audio_frame_s frame = {payload + h.header_length, h.data_length, h.attr1, h.attr2, h.attr3, h.attr4,
                               h.attr64};
    g_sdk.audio_cb(handle, &frame, ctx);
}

// An answer counts only on the connection its request went out on and with the request's
// code; anything else is logged as an answer nobody waits for.
void store_answer(ZEPL_HANDLE handle, const wqp_msg_header_s *h, const uint8_t *payload)
{
    // A zero token means the sender waits for no answer: _send_req_recv_rsp sends token 0 when
    // wait_ms is below 1.
    if (h->token == 0)
        return;
    // The handle, widened to 64 bits, is the same key that zepl_pending_create_bound received when
    // the request was made.
    int stored = zepl_pending_store_from((uint64_t)(uintptr_t)handle, h, payload, h->length);
    if (stored == ZEPL_PENDING_NOT_FOUND)
        ZLOG_I("found no userdata %p", (void *)(uintptr_t)h->token);
    else if (stored == ZEPL_PENDING_NO_MEMORY)
        ZLOG_E("malloc msg data %d bytes failed", h->length);
}

} // namespace

// Library state is checked before the handle. A null handle while the library is stopped or
// stopping therefore yields ZEPL_ERR_NOT_INITED rather than ZEPL_ERR_PARAM.
int _check_sdk_init_and_handle(const void *handle)
{
    if (!g_sdk.running.load() || g_sdk.stopping.load()) {
        ZLOG_E("net sdk is not running");
        return ZEPL_ERR_NOT_INITED;
    }
    if (!handle) {
        ZLOG_E("invalid conn %p", handle);
        return ZEPL_ERR_PARAM;
    }
    return ZEPL_OK;
}

// The payload starts right after the fixed-size header. Each handler gets h.length, the header's
// own payload length, not the body length.
int _func_recv_data_callback(ZEPL_HANDLE handle, uint8_t *body, int length, uint64_t ctx)
{
    if (!_check_msg_valid(body, length))
        return 0xFF;
    wqp_msg_header_s h;
    wqp_msg_header_decode(body, (size_t)length, &h);
    const uint8_t *payload = body + WQP_MSG_HEADER_SIZE;
    // Class tests come before the two exact-code tests. The exact codes come before the 0x30..0x7F
    // answer range, so if either code's class fell in that range it would still reach its callback
    // and would not be stored as an answer.
    int cls = wqp_msg_class(h.code);
    if (cls == WQP_CLASS_VIDEO) {
        dispatch_video(handle, payload, h.length, ctx);
    } else if (cls == WQP_CLASS_AUDIO) {
        dispatch_audio(handle, payload, h.length, ctx);
    } else if (cls == WQP_CLASS_ENCODE) {
        if (g_sdk.encode_cb)
            g_sdk.encode_cb(handle, reinterpret_cast<const char *>(payload), h.length, ctx);
    } else if (cls >= 0x13 && cls <= 0x15) {
        // accepted and ignored
    } else if (cls == WQP_CLASS_NOTIFY) {
        // Empty notifications are dropped, so notify_cb never sees a zero length.
        if (g_sdk.notify_cb && h.length > 0)
            g_sdk.notify_cb(handle, payload, h.length, ctx);
    } else if (h.code == WQP_MSG_DISK_FORMAT_PROGRESS) {
        if (g_sdk.disk_format_cb)
            g_sdk.disk_format_cb(handle, (int)h.param, ctx);
    } else if (h.code == WQP_MSG_EVENT) {
        if (g_sdk.event_cb)
            g_sdk.event_cb(handle, (int)h.param, ctx);
    } else if (cls >= 0x30 && cls <= 0x7F) {
        store_answer(handle, &h, payload);
    } else {
        // An unknown message is only logged, and its class is still returned to the caller.
        ZLOG_E("unknown msg 0x%x", h.code);
    }
    // Every decoded message returns its class, including ignored and unknown ones. Only a message
    // that fails _check_msg_valid returns 0xFF.
    return cls;
}

// Clearing *answer first means every failure path leaves the caller with a null answer.
int _send_req_recv_rsp(ZEPL_HANDLE handle, uint16_t code, uint32_t param, const void *payload, int length,
                       int wait_ms, zepl_pending_req_s **answer)
{
    if (answer)
        *answer = nullptr;
    zepl_call_scope call;
    // A call that cannot enter, because the library is not running or is releasing, returns before
    // any request is created or sent.
    if (!call.entered()) {
        ZLOG_E("net sdk is not running");
        return ZEPL_ERR_NOT_INITED;
    }
    zepl_pending_req_s *req = nullptr;
    // The pending request is created and bound to this connection before sending, so an answer
    // that arrives quickly already finds it. With wait_ms of 0 or less the message goes out with
    // token 0 and nothing waits.
    if (wait_ms >= 1) {
        req = zepl_pending_create_bound((uint64_t)(uintptr_t)handle, code);
        if (!req)
            return ZEPL_ERR_NO_MEMORY;
    }
    wqp_msg_header_s h = {};
    h.flag = WQP_MSG_FLAG;
    h.version = WQP_VERSION;
    h.code = code;
    h.param = param;
    h.token = req ? zepl_pending_token(req) : 0;
    int r = tcp_client_send_data(handle, &h, static_cast<const uint8_t *>(payload), length);
    // A failed send, or a send that waits for nothing, ends here and returns the send's own
    // result.
    if (r != ZEPL_OK || !req) {
        zepl_pending_free(req);
        return r;
    }
    int waited = zepl_pending_wait_for(req, wait_ms);
    // A cancelled wait is reported as ZEPL_ERR_NOT_INITED, matching what new calls get while the
    // library is stopping. Any other outcome is a time-out and becomes ZEPL_ERR_NO_RESPONSE.
    if (waited != ZEPL_PENDING_ANSWERED) {
        if (waited == ZEPL_PENDING_CANCELLED)
            ZLOG_E("conn %p req %x cancelled: net sdk is stopping", handle, code);
        else
            ZLOG_E("conn %p req %x recv no response", handle, code);
        zepl_pending_free(req);
        return waited == ZEPL_PENDING_CANCELLED ? ZEPL_ERR_NOT_INITED : ZEPL_ERR_NO_RESPONSE;
    }
    zepl_pending_unlink(req);
    // A non-OK result inside the answer is only logged. The exchange itself still returns ZEPL_OK,
    // and callers read header.result.
    if (req->header.result != ZEPL_OK)
        ZLOG_E("conn %p req %x recv response %d", handle, code, req->header.result);
    // When the caller asked for the answer, ownership passes to it and it must release the answer
    // with zepl_pending_free.
    if (answer)
        *answer = req;
    else
        zepl_pending_free(req);
    return ZEPL_OK;
}

// The wait comes from zepl_msg_wait_ms(code). If that is below 1 no answer exists, so the send
// result is returned as is.
int zepl_request_result(ZEPL_HANDLE handle, uint16_t code, uint32_t param, const void *payload, int length)
{
    zepl_pending_req_s *answer = nullptr;
    int r = _send_req_recv_rsp(handle, code, param, payload, length, zepl_msg_wait_ms(code), &answer);
    if (r != ZEPL_OK || !answer)
        return r;
    r = answer->header.result;
    zepl_pending_free(answer);
    return r;
}

extern "C" ZEPL_API int ZEPL_Connect(int send_buf_size, int recv_buf_size, const char *ip, int port, int channel,
                                     const char *user, const char *password, const uint8_t *user_data,
                                     int user_data_len, uint64_t user_ctx, int connect_timeout_ms,
                                     ZEPL_HANDLE *handle)
{
    (void)port; // cameras always listen on 8600
    zepl_call_scope call;
    // The out pointer itself goes through the handle guard, so a null handle argument fails with
    // ZEPL_ERR_PARAM before *handle is written.
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    *handle = nullptr;
    // The user name must be 1 to 32 bytes: 32 is accepted, 33 is rejected. The password is not
    // checked here.
    if (!user || !*user) {
        ZLOG_E("username can not be null");
        return ZEPL_ERR_PARAM;
    }
    if (strlen(user) > 32) {
        ZLOG_E("username is too long, limit 32 bytes");
        return ZEPL_ERR_PARAM;
    }
    // zepl_no_throw turns an allocation failure inside the connect into ZEPL_ERR_NO_MEMORY instead
    // of an exception crossing the C boundary.
    return zepl_no_throw([&] {
        return tcp_client_connect(send_buf_size, recv_buf_size, ip, channel, user, password, user_data,
                                  user_data_len, user_ctx, connect_timeout_ms, handle);
    });
}

// With the library stopped or a null handle, this does nothing and reports nothing.
extern "C" ZEPL_API void ZEPL_Disconnect(ZEPL_HANDLE handle)
{
    zepl_call_scope call;
    if (_check_sdk_init_and_handle(handle) == ZEPL_OK)
        tcp_client_disconnect(handle);
}

// Only the library state and the handle are checked here; user and password go to tcp_client
// unchecked.
extern "C" ZEPL_API int ZEPL_ResetConnectParam(ZEPL_HANDLE handle, const char *user, const char *password)
{
    zepl_call_scope call;
    int r = _check_sdk_init_and_handle(handle);
    return r != ZEPL_OK ? r : tcp_client_reset_connect_param(handle, user, password);
}

extern "C" ZEPL_API void ZEPL_SetMediaDataTimeout(ZEPL_HANDLE handle, int ms)
{
    zepl_call_scope call;
    if (_check_sdk_init_and_handle(handle) == ZEPL_OK)
        tcp_client_set_mediadata_timeout(handle, ms);
}

extern "C" ZEPL_API int ZEPL_EnableMediaTransmit(ZEPL_HANDLE handle, int video, int audio)
{
    zepl_call_scope call;
    int r = _check_sdk_init_and_handle(handle);
    return r != ZEPL_OK ? r : tcp_client_enable_media_transmit(handle, video, audio);
}

extern "C" ZEPL_API void ZEPL_ResetSendBuffer(ZEPL_HANDLE handle)
{
    zepl_call_scope call;
    if (_check_sdk_init_and_handle(handle) == ZEPL_OK)
        tcp_client_reset_send_buffer(handle);
}

// A null data pointer with a length of 1 or more is rejected. A null pointer with length 0 or
// below sends a header with no payload. Non-null data with a negative length also sends length 0.
// No answer is awaited.
extern "C" ZEPL_API int ZEPL_SendMsg(ZEPL_HANDLE handle, const uint8_t *data, int length)
{
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    if (!data && length >= 1) {
        ZLOG_E("invalid msg data %p-%d", (const void *)data, length);
        return ZEPL_ERR_PARAM;
    }
    return _send_req_recv_rsp(handle, WQP_MSG_RAW, 0, data, data && length > 0 ? length : 0, 0, nullptr);
}

// Talk data needs a non-empty buffer and is sent without waiting, like ZEPL_SendMsg.
extern "C" ZEPL_API int ZEPL_SendTalkData(ZEPL_HANDLE handle, const uint8_t *data, int length)
{
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    if (!data || length <= 0) {
        ZLOG_E("data can not be null");
        return ZEPL_ERR_PARAM;
    }
    return _send_req_recv_rsp(handle, WQP_MSG_TALK_DATA, 0, data, length, 0, nullptr);
}
