/*
 * utl_socket.h - socket helpers over BSD sockets. All return 0 (or a count) on success and
 * -1 on failure; failures are logged under the tag "Socket".
 */
#pragma once

int utl_socket_startup(void);
// type: SOCK_DGRAM or SOCK_STREAM. Returns the socket or -1.
int utl_socket_create(int type);
// ip NULL binds to any local address; ip must be dotted decimal; port must not be negative.
int utl_socket_bind(int sock, const char *ip, int port);
// Socket must be non-blocking for a timed connect; timeout_ms < 0 connects blocking.
// Not connected in time: -1 without a message.
int utl_socket_connect(int sock, const char *ip, int port, int timeout_ms);
int utl_socket_set_block(int sock, int block);
int utl_socket_set_broadcast(int sock);
int utl_socket_get_send_buf_size(int sock);
int utl_socket_set_send_buf_size(int sock, int size);
int utl_socket_set_recv_buf_size(int sock, int size);
// Port of the socket's own address in host order, or -1.
int utl_socket_get_local_port(int sock);
// Sends until everything is out or the timeout (from the start) passes; returns what was sent,
// or -1 when the readiness wait failed.
int utl_socket_send_timeout(int sock, const void *data, int length, int timeout_ms);
// The same with send flags (MSG_MORE keeps a small piece back until the rest follows).
int utl_socket_send_timeout_flags(int sock, const void *data, int length, int timeout_ms, int flags);
// Sends small pieces at once instead of waiting for earlier ones to be acknowledged.
int utl_socket_set_nodelay(int sock);
// Receives until length bytes arrived or the timeout passes; returns what arrived (0 when
// nothing came in time), -1 when the peer closed or the receive failed.
int utl_socket_recv_timeout(int sock, void *buffer, int length, int timeout_ms);
// Reads and drops whatever is readable without waiting.
int utl_socket_clear_recv_buf(int sock);
int utl_socket_close(int sock);
