/*
 * zepl_sdk_state.h - the library's process-wide state shared by the export units.
 * g_sdk.lock serialises start, release and the LAN service's start and stop; it is never
 * held while a callback runs or while a request waits for its answer.
 *
 * Release and callers: every export that works on a connection runs inside a
 * zepl_call_scope. Release first marks the library as stopping (new calls return 101), then
 * wakes every waiting request, then waits until no call is inside before it tears anything
 * down. Lock order: g_sdk.lock, then calls_lock; the pending list's lock is taken alone.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

#include "zepl_sdk.h"

struct zepl_sdk_state_s {
    std::mutex lock;
    std::atomic<bool> running{false};
    char name[64] = {};
    int max_conn = 0;
    int auto_reconnect = 0;
    int reconnect_interval_s = 0;
    zepl_connect_cb connect_cb = nullptr;
    zepl_video_cb video_cb = nullptr;
    zepl_audio_cb audio_cb = nullptr;
    zepl_encode_cb encode_cb = nullptr;
    zepl_notify_cb notify_cb = nullptr;
    zepl_disk_format_cb disk_format_cb = nullptr;
    zepl_event_cb event_cb = nullptr;
    // Calls inside the library, for release to wait on (see above).
    std::atomic<bool> stopping{false};
    std::atomic<int> calls_inside{0};
    std::mutex calls_lock;
    std::condition_variable calls_left;
    // LAN service
    std::atomic<bool> lan_running{false};
    std::atomic<int> lan_ability{0};
    std::atomic<zepl_lan_cb> lan_cb{nullptr};
};

extern zepl_sdk_state_s g_sdk;

// Marks one call as inside the library for its lifetime. entered() is false when the
// library is not running or being released: the call must then return 101 at once.
class zepl_call_scope {
public:
    zepl_call_scope();
    ~zepl_call_scope();
    zepl_call_scope(const zepl_call_scope &) = delete;
    zepl_call_scope &operator=(const zepl_call_scope &) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

// Runs an export's body; an allocation failure inside it becomes 110 instead of an
// exception crossing the C interface.
template <class F> int zepl_no_throw(F body)
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return ZEPL_ERR_NO_MEMORY;
    }
}

// Number of calls inside the library now (tests check that release left none behind).
int zepl_calls_inside(void);

// Stops the LAN service when it runs (release uses it too).
void zepl_lan_stop_nolock(void);

// The LAN service's datagram handler: checks the message, hands class 0x21 to the LAN
// callback and stores answers in their pending requests.
void _func_broadcast_data_callback(int path, const char *ip, int port, uint8_t *data, int length);

// The dispatcher of data units received on a connection: hands media, encoder reports,
// notifications and events to their callbacks and stores answers in their pending requests.
// Returns the class byte it handled, or 0xFF for an invalid message.
int _func_recv_data_callback(ZEPL_HANDLE handle, uint8_t *body, int length, uint64_t user_ctx);

// Guard of every export that takes a handle: 101 library not running or being released,
// 103 handle absent.
int _check_sdk_init_and_handle(const void *handle);

struct zepl_pending_req_s;
// One request over a connection and, when wait_ms > 0, its answer: on 100 with a wait,
// *answer holds the request with the answer (the caller frees it).
int _send_req_recv_rsp(ZEPL_HANDLE handle, uint16_t code, uint32_t param, const void *payload, int length,
                       int wait_ms, zepl_pending_req_s **answer);
// The same, returning the exchange error or the answer's result field.
int zepl_request_result(ZEPL_HANDLE handle, uint16_t code, uint32_t param, const void *payload, int length);
