/*
 * broadcast.cpp - LAN service sockets, adapter upkeep and the monitor thread.
 */
#include "broadcast.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "adapters.h"
#include "utl_socket.h"
#include "utl_thread.h"
#include "wire.h"

#define LOG_TAG "BC"
#include "log.h"

namespace {

constexpr int kSendBuf = 65536;
constexpr int kRecvBuf = 262144;
constexpr int kMaxPollSockets = 64;

struct bc_slot_s {
    char ip[ZEPL_IP_TEXT_SIZE];
    int bsock;
    int msock;
};

struct bc_state_s {
    pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER; // "bc resource"
    bool started = false;
    std::atomic<bool> monitor_run{false};
    int bc_port = -1;
    int mc_port = -1;
    broadcast_handler_fn handler = nullptr;
    pthread_t thread{};
    int wake_fd = -1; // written by stop so the monitor leaves its wait at once
    bc_slot_s slots[ZEPL_MAX_ADAPTERS];
};

bc_state_s g_bc;

void close_slot_nolock(bc_slot_s *slot)
{
    if (slot->bsock >= 0)
        utl_socket_close(slot->bsock);
    if (slot->msock >= 0) {
        struct ip_mreq mreq = {};
        inet_pton(AF_INET, WQP_LAN_MULTICAST_ADDR, &mreq.imr_multiaddr);
        mreq.imr_interface.s_addr = htonl(INADDR_ANY);
        setsockopt(slot->msock, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof mreq);
        utl_socket_close(slot->msock);
    }
    slot->bsock = slot->msock = -1;
    slot->ip[0] = '\0';
}

int open_udp_nolock(const char *ip, int port)
{
    int sock = utl_socket_create(SOCK_DGRAM);
    if (sock < 0)
        return -1;
    if (utl_socket_set_send_buf_size(sock, kSendBuf) != 0 || utl_socket_set_recv_buf_size(sock, kRecvBuf) != 0 ||
        utl_socket_bind(sock, ip, port) != 0) {
        utl_socket_close(sock);
        return -1;
    }
    return sock;
}

int open_broadcast_nolock(const char *ip, int port)
{
    int sock = open_udp_nolock(ip, port);
    if (sock >= 0 && utl_socket_set_broadcast(sock) != 0) {
        utl_socket_close(sock);
        return -1;
    }
    return sock;
}

int open_multicast_nolock(const char *ip, int port)
{
    int sock = open_udp_nolock(ip, port);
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

void open_slot_nolock(bc_slot_s *slot, const char *ip)
{
    if (g_bc.bc_port >= 0) {
        slot->bsock = open_broadcast_nolock(ip, g_bc.bc_port);
        if (slot->bsock >= 0) {
            snprintf(slot->ip, sizeof slot->ip, "%s", ip);
            ZLOG_I("create socket %d on %s:%d", slot->bsock, ip, utl_socket_get_local_port(slot->bsock));
        }
    }
    if (g_bc.mc_port >= 0) {
        slot->msock = open_multicast_nolock(ip, g_bc.mc_port);
        if (slot->msock >= 0) {
            snprintf(slot->ip, sizeof slot->ip, "%s", ip);
            ZLOG_I("create socket %d on %s:%d", slot->msock, ip, utl_socket_get_local_port(slot->msock));
        }
    }
}

// Socket upkeep: drops slots whose address went away, opens sockets for new addresses.
void create_sockets_nolock()
{
    zepl_adapter_s adapters[ZEPL_MAX_ADAPTERS];
    int count = zepl_adapters_list(adapters, ZEPL_MAX_ADAPTERS);

    for (auto &slot : g_bc.slots) {
        if (slot.ip[0] == '\0')
            continue;
        bool present = false;
        for (int k = 0; k < count; ++k)
            present = present || strcmp(adapters[k].ip, slot.ip) == 0;
        if (!present) {
            ZLOG_I("local ip %s lost", slot.ip);
            close_slot_nolock(&slot);
        }
    }
    for (int k = 0; k < count; ++k) {
        bc_slot_s *free_slot = nullptr;
        bool known = false;
        for (auto &slot : g_bc.slots) {
            known = known || strcmp(slot.ip, adapters[k].ip) == 0;
            if (!free_slot && slot.ip[0] == '\0')
                free_slot = &slot;
        }
        if (!known && free_slot)
            open_slot_nolock(free_slot, adapters[k].ip);
    }
}

void receive_one(int sock, int path)
{
    uint8_t buffer[WQP_LAN_RECV_SIZE + 1];
    struct sockaddr_in from = {};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(sock, buffer, WQP_LAN_RECV_SIZE, MSG_DONTWAIT, (struct sockaddr *)&from, &len);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n < WQP_MSG_HEADER_SIZE) {
        ZLOG_E("socket %d recv failed with %d", sock, (int)n);
        return;
    }
    char ip[ZEPL_IP_TEXT_SIZE];
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    buffer[n] = 0;
    g_bc.handler(path, ip, ntohs(from.sin_port), buffer, (int)n);
}

// One pass of the monitor: wait up to a second for datagrams and dispatch them.
// Returns false when the readiness wait failed.
bool monitor_pass()
{
    struct pollfd fds[kMaxPollSockets + 1];
    int paths[kMaxPollSockets + 1];
    int n = 0;
    pthread_rwlock_rdlock(&g_bc.lock);
    for (const auto &slot : g_bc.slots) {
        for (int path = 1; path <= 2; ++path) {
            int sock = path == 1 ? slot.bsock : slot.msock;
            if (sock >= 0 && n < kMaxPollSockets) {
                fds[n] = {sock, POLLIN, 0};
                paths[n++] = path;
            }
        }
    }
    pthread_rwlock_unlock(&g_bc.lock);
    int sockets = n;
    fds[n++] = {g_bc.wake_fd, POLLIN, 0};
    if (sockets == 0) {
        poll(&fds[sockets], 1, 1000); // nothing to watch: a second's nap, cut short by stop
        return true;
    }
    int r = poll(fds, (nfds_t)n, 1000);
    if (r < 0 && errno != EINTR) {
        fprintf(stderr, "select error\n");
        return false;
    }
    if (r <= 0)
        return true;
    // The socket set only changes on the monitor thread, so the descriptors are still ours.
    for (int k = 0; k < sockets; ++k) {
        if (fds[k].revents & POLLIN)
            receive_one(fds[k].fd, paths[k]);
    }
    return true;
}

void *recv_thread(void *)
{
    ZLOG_I("monitor on port %d, %d start", g_bc.bc_port, g_bc.mc_port);
    pthread_rwlock_wrlock(&g_bc.lock);
    create_sockets_nolock();
    pthread_rwlock_unlock(&g_bc.lock);
    uint64_t last_upkeep = utl_tick_ms();

    while (g_bc.monitor_run.load()) {
        if (utl_tick_ms() - last_upkeep >= BROADCAST_RESCAN_S * 1000ull &&
            pthread_rwlock_trywrlock(&g_bc.lock) == 0) {
            create_sockets_nolock();
            pthread_rwlock_unlock(&g_bc.lock);
            last_upkeep = utl_tick_ms();
        }
        if (!monitor_pass())
            break;
    }

    pthread_rwlock_wrlock(&g_bc.lock);
    for (auto &slot : g_bc.slots)
        close_slot_nolock(&slot);
    pthread_rwlock_unlock(&g_bc.lock);
    ZLOG_I("monitor on port %d, %d exited", g_bc.bc_port, g_bc.mc_port);
    return nullptr;
}

} // namespace

int broadcast_start(int bc_port, int mc_port, broadcast_handler_fn handler)
{
    if (bc_port < 0 && mc_port < 0) {
        ZLOG_E("listen port must not be negative");
        return 103;
    }
    pthread_rwlock_wrlock(&g_bc.lock);
    if (g_bc.started) {
        pthread_rwlock_unlock(&g_bc.lock);
        ZLOG_E("service has been started");
        return 105;
    }
    g_bc.bc_port = bc_port;
    g_bc.mc_port = mc_port;
    g_bc.handler = handler;
    for (auto &slot : g_bc.slots) {
        slot.ip[0] = '\0';
        slot.bsock = slot.msock = -1;
    }
    g_bc.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    g_bc.monitor_run.store(true);
    // Open the sockets before the service counts as started: a search sent right after
    // start would otherwise go out on no interface while the monitor is still starting.
    if (g_bc.wake_fd >= 0)
        create_sockets_nolock();
    if (g_bc.wake_fd < 0 || utl_thread_create(&g_bc.thread, recv_thread, nullptr, 0, "zepl-lan") != 0) {
        g_bc.monitor_run.store(false);
        for (auto &slot : g_bc.slots)
            close_slot_nolock(&slot);
        if (g_bc.wake_fd >= 0)
            close(g_bc.wake_fd);
        g_bc.wake_fd = -1;
        pthread_rwlock_unlock(&g_bc.lock);
        return 110;
    }
    g_bc.started = true;
    pthread_rwlock_unlock(&g_bc.lock);
    return 100;
}

void broadcast_stop(void)
{
    pthread_rwlock_wrlock(&g_bc.lock);
    bool running = g_bc.started && g_bc.monitor_run.load();
    if (!g_bc.started)
        ZLOG_E("service is not running");
    g_bc.monitor_run.store(false);
    pthread_rwlock_unlock(&g_bc.lock);
    // Join without the lock: the monitor takes it to close its sockets on the way out.
    if (running) {
        uint64_t one = 1;
        ssize_t w = write(g_bc.wake_fd, &one, sizeof one);
        (void)w;
        pthread_join(g_bc.thread, nullptr);
    }
    pthread_rwlock_wrlock(&g_bc.lock);
    if (g_bc.wake_fd >= 0)
        close(g_bc.wake_fd);
    g_bc.wake_fd = -1;
    g_bc.started = false;
    pthread_rwlock_unlock(&g_bc.lock);
}

int broadcast_send_data(int path, int port, const uint8_t *data, int length)
{
    if (port <= 0) {
        ZLOG_E("invalid dest port %d", port);
        return 103;
    }
    if (!data || length < 1 || length > WQP_LAN_MAX_SEND) {
        ZLOG_E("invalid data %p-%d", (const void *)data, length);
        return 103;
    }
    if (pthread_rwlock_rdlock(&g_bc.lock) != 0) {
        ZLOG_E("bc resource is busy");
        return 112;
    }
    if (!g_bc.started) {
        pthread_rwlock_unlock(&g_bc.lock);
        ZLOG_E("service is not running");
        return 104;
    }
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, path == 1 ? WQP_LAN_BROADCAST_ADDR : WQP_LAN_MULTICAST_ADDR, &to.sin_addr);
    int result = 0;
    for (const auto &slot : g_bc.slots) {
        int sock = path == 1 ? slot.bsock : path == 2 ? slot.msock : -1;
        if (sock < 0)
            continue;
        ssize_t n = sendto(sock, data, (size_t)length, MSG_NOSIGNAL, (struct sockaddr *)&to, sizeof to);
        if (n != length) {
            ZLOG_E("send %d, wanted %d", (int)n, length);
            result = 107;
        } else {
            result = 100;
        }
    }
    pthread_rwlock_unlock(&g_bc.lock);
    return result;
}
