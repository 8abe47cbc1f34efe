/*
 * tcp_client.h - the TCP connections: start and stop of the client layer, connect,
 * disconnect, queueing of data units and the per-connection settings. Callers name a
 * connection by its handle (tcp_handles.h); every operation looks it up first.
 *
 * Lock order: the active list lock (which also guards the handle table), then a
 * connection's socket lock (only ever tried, never waited for, under the active list lock),
 * then its ring lock or parameter lock. The idle list lock, the reconnect lock and the
 * thread-count lock are taken alone. No lock is held while waiting on the network or
 * calling back.
 */
#pragma once

#include <cstdint>

#include "wire.h"
#include "zepl_sdk.h"

struct rua_s;

// Hands one received data unit (message header + payload, zero byte after it) to the
// library's dispatcher; returns the class byte it handled, 0xFF for an invalid message.
typedef int (*tcp_data_fn)(ZEPL_HANDLE handle, uint8_t *body, int length, uint64_t user_ctx);

int tcp_client_start(const char *name, int max_conn, int auto_reconnect, int interval_s, zepl_connect_cb connect_cb,
                     tcp_data_fn on_data);
// Closes every connection, waits for all their threads and frees every rua.
void tcp_client_stop(void);
bool tcp_client_started(void);

int tcp_client_connect(int send_buf_size, int recv_buf_size, const char *ip, int channel, const char *user,
                       const char *password, const uint8_t *user_data, int user_data_len, uint64_t user_ctx,
                       int connect_timeout_ms, ZEPL_HANDLE *handle);
// The operations below return 103 (logged "rua %p is offline") for a handle whose
// connection has ended and 121 for a value that was never a handle; nothing is sent then.
void tcp_client_disconnect(ZEPL_HANDLE handle);
// Queues a 0x1004 unit: link header, the message header (its length set to len), payload.
// When the ring was idle the unit goes on the wire from the caller's thread, without waiting.
int tcp_client_send_data(ZEPL_HANDLE handle, const wqp_msg_header_s *header, const uint8_t *payload, int len);
// Queues a bare 0x1005 unit carrying the media control value.
int tcp_client_send_internal_cmd(ZEPL_HANDLE handle, int value);
// Drops the queued units except one already on its way to the camera.
void tcp_client_reset_send_buffer(ZEPL_HANDLE handle);
void tcp_client_set_mediadata_timeout(ZEPL_HANDLE handle, int ms);
int tcp_client_enable_media_transmit(ZEPL_HANDLE handle, int video, int audio);
int tcp_client_reset_connect_param(ZEPL_HANDLE handle, const char *user, const char *password);
int tcp_client_set_auto_reconnect(int flag, int interval_s);

// ---- shared between the client units ----
// The connection behind a live handle with the active list lock held (release it with
// tcp_client_unlock), or null with *result 103 (gone) or 121 (never a handle), logged.
rua_s *tcp_client_lock_handle(ZEPL_HANDLE handle, int *result);
void tcp_client_unlock(void);
// Reconnect settings, read by the receive threads.
void tcp_client_reconnect_settings(bool *auto_reconnect, int *interval_s);
void tcp_client_report(rua_s *rua, int status);
int tcp_client_dispatch(rua_s *rua, uint8_t *body, int length);
// Puts the rua on the active list (receive thread start).
void tcp_client_activate(rua_s *rua);
// Ends a connection on its receive thread: off the active list, send thread joined, socket
// closed, buffers freed, onto the idle list.
void tcp_client_destroy(rua_s *rua);
// Closes the connection's socket once the send thread is not writing to it.
void tcp_client_close_socket(rua_s *rua);

// Receive and send threads (tcp_recv.cpp, tcp_send.cpp).
void *_tcp_recv_thread(void *arg);
void *_tcp_send_thread(void *arg);
int tcp_client_start_send_thread(rua_s *rua);
// Sends the claimed unit from where it stands, waiting up to timeout_ms (0: not at all) for
// the socket; returns how much of it is on the wire now. *failed on a socket error.
uint32_t tcp_send_unit(int sock, const struct send_ring_unit_s *unit, int timeout_ms, bool *failed);
// Asks the send thread for a keepalive answer; it goes out between two units.
void tcp_client_answer_keepalive(rua_s *rua);

// "rua %p (%s, %d, %d)": every connection log line starts with the connection's identity.
#define RUA_FMT "rua %p (%s, %d, %d) "
#define RUA_ARGS(r) (void *)(r), (r)->ip, (r)->channel, (r)->sock.load()
