/*
 * zepl_sdk.cpp - library start and release.
 */
#include "zepl_sdk_state.h"

#include <chrono>
#include <cstdio>

#include "tcp_client.h"
#include "zepl_pending.h"

#define LOG_TAG "ZEPL"
#include "log.h"

zepl_sdk_state_s g_sdk;

namespace {

void leave_call()
{
    if (g_sdk.calls_inside.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> g(g_sdk.calls_lock);
        g_sdk.calls_left.notify_all();
    }
}

} // namespace

zepl_call_scope::zepl_call_scope()
{
    // Counted before the flags are read: release either sees this call or this call sees
    // that release has begun.
    g_sdk.calls_inside.fetch_add(1);
    entered_ = g_sdk.running.load() && !g_sdk.stopping.load();
    if (!entered_)
        leave_call();
}

zepl_call_scope::~zepl_call_scope()
{
    if (entered_)
        leave_call();
}

int zepl_calls_inside(void)
{
    return g_sdk.calls_inside.load();
}

namespace {

// Waits until every call has left; each one is awake (its request cancelled) and leaves at
// once, so the wait is short. Logged every second it lasts.
void wait_for_calls_to_leave()
{
    std::unique_lock<std::mutex> g(g_sdk.calls_lock);
    while (g_sdk.calls_inside.load() > 0) {
        if (!g_sdk.calls_left.wait_for(g, std::chrono::seconds(1), [] { return g_sdk.calls_inside.load() == 0; }))
            ZLOG_W("release waits for %d calls still inside", g_sdk.calls_inside.load());
    }
}

} // namespace

extern "C" ZEPL_API int ZEPL_Init(const char *name, int max_conn, int auto_reconnect, int reconnect_interval_s,
                                  zepl_connect_cb connect_cb, zepl_video_cb video_cb, zepl_audio_cb audio_cb,
                                  zepl_encode_cb encode_cb, zepl_notify_cb notify_cb,
                                  zepl_disk_format_cb disk_format_cb, zepl_event_cb event_cb)
{
    std::lock_guard<std::mutex> guard(g_sdk.lock);
    if (g_sdk.running.load()) {
        ZLOG_E("net sdk is running already");
        return ZEPL_ERR_ALREADY_INITED;
    }
    g_sdk.name[0] = '\0';
    if (name)
        snprintf(g_sdk.name, sizeof g_sdk.name, "%s", name);
    if (!connect_cb) {
        ZLOG_E("connect callback function can not be null");
        return ZEPL_ERR_PARAM;
    }
    if (!video_cb || !audio_cb || !encode_cb || !notify_cb || !disk_format_cb || !event_cb) {
        ZLOG_W("some callback function is null (%p, %p, %p, %p, %p, %p)", (void *)video_cb, (void *)audio_cb,
               (void *)encode_cb, (void *)notify_cb, (void *)disk_format_cb, (void *)event_cb);
    }
    zepl_pending_init();
    int r = tcp_client_start(name, max_conn, auto_reconnect, reconnect_interval_s, connect_cb,
                             _func_recv_data_callback);
    if (r != ZEPL_OK)
        return r;
    g_sdk.max_conn = max_conn;
    g_sdk.auto_reconnect = auto_reconnect;
    g_sdk.reconnect_interval_s = reconnect_interval_s;
    g_sdk.connect_cb = connect_cb;
    g_sdk.video_cb = video_cb;
    g_sdk.audio_cb = audio_cb;
    g_sdk.encode_cb = encode_cb;
    g_sdk.notify_cb = notify_cb;
    g_sdk.disk_format_cb = disk_format_cb;
    g_sdk.event_cb = event_cb;
    g_sdk.stopping.store(false);
    g_sdk.running.store(true);
    return ZEPL_OK;
}

extern "C" ZEPL_API int ZEPL_SetAutoReconnect(int flag, int interval_s)
{
    if (!g_sdk.running.load()) {
        ZLOG_E("net sdk is not running");
        return ZEPL_ERR_NOT_INITED;
    }
    return tcp_client_set_auto_reconnect(flag, interval_s);
}

extern "C" ZEPL_API void ZEPL_Release(void)
{
    std::lock_guard<std::mutex> guard(g_sdk.lock);
    if (!g_sdk.running.load())
        return;
    // New calls are refused, waiting ones woken with an error, and nothing is torn down
    // while any call is still inside.
    g_sdk.stopping.store(true);
    zepl_pending_cancel_all();
    wait_for_calls_to_leave();
    zepl_lan_stop_nolock();
    if (tcp_client_started()) {
        tcp_client_stop();
        ZLOG_I("net client sdk stop");
    }
    zepl_pending_release();
    g_sdk.running.store(false);
    g_sdk.stopping.store(false);
}
