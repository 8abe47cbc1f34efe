/*
 * broadcast_sockets.cpp - opening and closing the LAN service's sockets.
 */
#include "broadcast_sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "utl_socket.h"
#include "wire.h"

#define LOG_TAG "BC"
#include "log.h"

namespace {

constexpr int kSendBuf = 65536;

// A search round of a thousand answers arrives within milliseconds; a buffer that holds only
// part of it loses the rest. An unprivileged process is capped by net.core.rmem_max, so the
// size the kernel granted is read back and a shortfall is logged with what to raise.
void set_recv_buffer(int sock)
{
    int wanted = BC_RECV_BUF_BYTES;
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    int got = 0;
    socklen_t len = sizeof got;
    getsockopt(sock, SOL_SOCKET, SO_RCVBUF, &got, &len);
    if (got >= wanted) // Linux reports twice the size set, the half it keeps for bookkeeping
        return;
    // Allowed with CAP_NET_ADMIN; otherwise it fails and the capped size stays.
    setsockopt(sock, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
    len = sizeof got;
    getsockopt(sock, SOL_SOCKET, SO_RCVBUF, &got, &len);
    if (got < wanted)
        ZLOG_W("socket %d receive buffer capped at %d bytes, wanted %d: raise net.core.rmem_max", sock, got,
               wanted);
}

int set_int_option(int sock, int level, int name, int value)
{
    return setsockopt(sock, level, name, &value, sizeof value);
}

int open_udp(const char *ip, int port)
{
    int sock = utl_socket_create(SOCK_DGRAM);
    if (sock < 0)
        return -1;
    set_recv_buffer(sock);
    if (utl_socket_set_send_buf_size(sock, kSendBuf) != 0 || set_int_option(sock, SOL_SOCKET, SO_REUSEADDR, 1) != 0 ||
        utl_socket_bind(sock, ip, port) != 0) {
        utl_socket_close(sock);
        return -1;
    }
    return sock;
}

} // namespace

int bc_socket_open_broadcast(const char *ip, int port)
{
    int sock = open_udp(ip, port);
    if (sock >= 0 && utl_socket_set_broadcast(sock) != 0) {
        utl_socket_close(sock);
        return -1;
    }
    return sock;
}

int bc_socket_open_multicast(const char *ip, int port)
{
    int sock = open_udp(ip, port);
    if (sock < 0)
        return -1;
    unsigned char loop = 0;
    if (setsockopt(sock, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        ZLOG_E("scoket %d set multicast loop", sock);
    struct ip_mreq mreq = {};
    inet_pton(AF_INET, WQP_LAN_MULTICAST_ADDR, &mreq.imr_multiaddr);
    inet_pton(AF_INET, ip, &mreq.imr_interface);
    if (setsockopt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
        ZLOG_E("scoket %d add membership", sock);
        utl_socket_close(sock);
        return -1;
    }
    return sock;
}

int bc_socket_open_broadcast_receiver(const char *ifname, int port)
{
    if (!ifname || !ifname[0] || port <= 0)
        return -1;
    int sock = utl_socket_create(SOCK_DGRAM);
    if (sock < 0)
        return -1;
    if (setsockopt(sock, SOL_SOCKET, SO_BINDTODEVICE, ifname, (socklen_t)strlen(ifname)) != 0) {
        ZLOG_W("socket %d bind to device %s failed with %d: broadcast answers on it are not received", sock,
               ifname, errno);
        utl_socket_close(sock);
        return -1;
    }
    set_recv_buffer(sock);
    if (set_int_option(sock, SOL_SOCKET, SO_REUSEADDR, 1) != 0 || utl_socket_bind(sock, nullptr, port) != 0) {
        ZLOG_E("socket %d bind to any:%d on %s failed with %d", sock, port, ifname, errno);
        utl_socket_close(sock);
        return -1;
    }
    return sock;
}

void bc_socket_close(int sock, bool mcast)
{
    if (sock < 0)
        return;
    if (mcast) {
        struct ip_mreq mreq = {};
        inet_pton(AF_INET, WQP_LAN_MULTICAST_ADDR, &mreq.imr_multiaddr);
        mreq.imr_interface.s_addr = htonl(INADDR_ANY);
        setsockopt(sock, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof mreq);
    }
    utl_socket_close(sock);
}
