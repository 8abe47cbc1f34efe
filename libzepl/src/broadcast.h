/*
 * broadcast.h - the LAN service: per usable adapter a broadcast and a multicast UDP socket,
 * a monitor thread that receives datagrams and hands them to the handler, and sends to the
 * whole segment. Lock order: the "bc resource" reader/writer lock is the only lock here;
 * senders take it for reading, start/stop/rescan for writing. The handler runs on the
 * monitor thread without the lock held for writing.
 */
#pragma once

#include <cstdint>

// Receives one datagram (followed by a zero byte in the buffer): path 1 broadcast socket,
// 2 multicast socket; sender address text and port.
typedef void (*broadcast_handler_fn)(int path, const char *ip, int port, uint8_t *data, int length);

// bc_port / mc_port: 0 binds an ephemeral port, -1 creates no socket of that kind.
// 100 started; 103 both ports negative; 105 started already; 110 thread creation failed.
int broadcast_start(int bc_port, int mc_port, broadcast_handler_fn handler);
// Stops the monitor thread (which closes every socket). Nothing when not started.
void broadcast_stop(void);
// Sends a datagram on every adapter: path 1 to 255.255.255.255, path 2 to 239.255.255.250.
// 100 the last socket used sent all; 107 it did not; 0 no socket on that path;
// 103 bad port or data; 104 not started; 112 lock not taken.
int broadcast_send_data(int path, int port, const uint8_t *data, int length);

// Seconds between adapter rescans.
#define BROADCAST_RESCAN_S 30
