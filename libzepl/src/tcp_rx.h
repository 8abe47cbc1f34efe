/*
 * tcp_rx.h - the receive thread's buffered reader of a live connection. It takes whatever
 * the socket holds in one call (a header and the small body behind it usually arrive
 * together) and reads large bodies straight into their destination, so an answer costs one
 * system call instead of a wait and a read for the header and again for the body.
 */
#pragma once

#include <cstdint>

struct rua_s;

// Forgets what was buffered (a new connection starts).
void tcp_rx_reset(rua_s *rua);
// Reads exactly n bytes into dst, waiting up to timeout_ms for more to arrive. Returns n,
// fewer when the time ran out, or -1 when the socket failed or the camera closed it.
int tcp_rx_read(rua_s *rua, uint8_t *dst, int n, int timeout_ms);
