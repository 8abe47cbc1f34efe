/*
 * broadcast_sockets.h - the sockets of one adapter of the LAN service. Each returns the
 * socket, or -1 after logging why; none takes a lock (the caller holds the "bc resource"
 * lock for writing).
 */
#pragma once

// The socket the adapter sends on for path 1: bound to ip:port (0 = ephemeral), broadcast
// allowed, address reuse on so that the broadcast receiver can share its port.
int bc_socket_open_broadcast(const char *ip, int port);
// The socket for path 2: bound to ip:port, group 239.255.255.250 joined on ip, no loop-back.
int bc_socket_open_multicast(const char *ip, int port);
// Receives what cameras send to 255.255.255.255 and the port of the socket above: bound to
// the port on any address and tied to the interface (SO_BINDTODEVICE), because Linux does not
// hand limited broadcasts to a socket bound to a unicast address. Unicast datagrams to the
// port may land on either socket, never on both, so no answer is delivered twice.
int bc_socket_open_broadcast_receiver(const char *ifname, int port);
// Leaves the multicast group (when mcast) and closes the socket.
void bc_socket_close(int sock, bool mcast);

// Receive buffer that holds a whole search round of answers (kernel accounting included).
#define BC_RECV_BUF_BYTES (2 * 1024 * 1024)
