/*
 * tcp_handles.h - the handles callers hold for connections. A handle is a slot number with
 * the slot's generation, never a pointer: a slot's generation moves on when its connection
 * ends, and the table outlives library restarts, so no handle value is ever issued twice in
 * the life of the process and a stale one can never reach another camera.
 *
 * Every function expects the caller to hold the client's active list lock (tcp_client.h).
 */
#pragma once

#include "zepl_sdk.h"

struct rua_s;

enum tcp_handle_lookup_e {
    TCP_HANDLE_LIVE = 0,
    TCP_HANDLE_GONE = 1,      // issued once, its connection has ended
    TCP_HANDLE_UNKNOWN = 2    // never issued by this library
};

// A fresh handle bound to the connection; null when memory ran out.
ZEPL_HANDLE tcp_handle_issue_nolock(rua_s *rua);
// The connection behind a live handle, or null with *why telling the reason.
rua_s *tcp_handle_lookup_nolock(ZEPL_HANDLE handle, int *why);
// Ends the handle: every later lookup of it says TCP_HANDLE_GONE.
void tcp_handle_retire_nolock(ZEPL_HANDLE handle);
