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
#include "broadcast_sockets.h"
#include "utl_socket.h"
#include "utl_thread.h"
#include "wire.h"
#include "zepl_sdk.h"

#define LOG_TAG "BC"
#include "log.h"

namespace {

constexpr int kMaxPollSockets = 64;
// Bounds one socket's share of a wake-up, so a flood on one adapter cannot starve the others
// or the rescan; it is far above a search round's worth of answers.
constexpr int kMaxDrainPerWake = 4096;
// The result of a send on a path where no adapter has a socket.
constexpr int kSentOnNoSocket = 0;

struct bc_slot_s {
    char ip[ZEPL_IP_TEXT_SIZE];
    char ifname[32];
    int bsock; // path 1: sends, receives unicast answers
    int msock; // path 2: sends, receives unicast answers
    int brx;   // path 1: answers broadcast to bsock's port
    int mrx;   // path 2: answers broadcast to msock's port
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

void clear_slot_nolock(bc_slot_s *slot)
{
    slot->bsock = slot->msock = slot->brx = slot->mrx = -1;
    slot->ip[0] = '\0';
    slot->ifname[0] = '\0';
}

void close_slot_nolock(bc_slot_s *slot)
{
    bc_socket_close(slot->bsock, false);
    bc_socket_close(slot->msock, true);
    bc_socket_close(slot->brx, false);
    bc_socket_close(slot->mrx, false);
    clear_slot_nolock(slot);
}

// The receiver of broadcast answers to the port of sock; -1 when it cannot be opened (the
// unicast answers still arrive).
int open_receiver_nolock(const bc_slot_s *slot, int sock)
{
    int port = sock >= 0 ? utl_socket_get_local_port(sock) : -1;
    int rx = bc_socket_open_broadcast_receiver(slot->ifname, port);
    if (rx >= 0)
        ZLOG_I("receive broadcasts with socket %d on %s port %d", rx, slot->ifname, port);
    return rx;
}

void open_slot_nolock(bc_slot_s *slot, const zepl_adapter_s *adapter)
{
    const char *ip = adapter->ip;
    snprintf(slot->ifname, sizeof slot->ifname, "%.31s", adapter->name);
    if (g_bc.bc_port >= 0) {
        slot->bsock = bc_socket_open_broadcast(ip, g_bc.bc_port);
        if (slot->bsock >= 0) {
            snprintf(slot->ip, sizeof slot->ip, "%s", ip);
            ZLOG_I("create socket %d on %s:%d", slot->bsock, ip, utl_socket_get_local_port(slot->bsock));
            slot->brx = open_receiver_nolock(slot, slot->bsock);
        }
    }
    if (g_bc.mc_port >= 0) {
        slot->msock = bc_socket_open_multicast(ip, g_bc.mc_port);
        if (slot->msock >= 0) {
            snprintf(slot->ip, sizeof slot->ip, "%s", ip);
            ZLOG_I("create socket %d on %s:%d", slot->msock, ip, utl_socket_get_local_port(slot->msock));
            slot->mrx = open_receiver_nolock(slot, slot->msock);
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
            open_slot_nolock(free_slot, &adapters[k]);
    }
}

// Receives one datagram and hands it on; false when the socket had nothing more to give.
bool receive_one(int sock, int path)
{
    uint8_t buffer[WQP_LAN_RECV_SIZE + 1];
    struct sockaddr_in from = {};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(sock, buffer, WQP_LAN_RECV_SIZE, MSG_DONTWAIT, (struct sockaddr *)&from, &len);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;
    if (n < WQP_MSG_HEADER_SIZE) {
        ZLOG_E("socket %d recv failed with %d", sock, (int)n);
        return n >= 0; // a short datagram is consumed; an error ends this socket's turn
    }
    char ip[ZEPL_IP_TEXT_SIZE];
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    buffer[n] = 0;
    g_bc.handler(path, ip, ntohs(from.sin_port), buffer, (int)n);
    return true;
}

// Takes every datagram waiting on the socket: a search round arrives as one burst, and reading
// one datagram per wake-up lets the burst overflow the buffer.
void drain(int sock, int path)
{
    for (int k = 0; k < kMaxDrainPerWake && receive_one(sock, path); ++k) {
    }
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
        const int socks[4] = {slot.bsock, slot.brx, slot.msock, slot.mrx};
        for (int k = 0; k < 4; ++k) {
            if (socks[k] >= 0 && n < kMaxPollSockets) {
                fds[n] = {socks[k], POLLIN, 0};
                paths[n++] = k < 2 ? WQP_LAN_SRV_BROADCAST : WQP_LAN_SRV_MULTICAST;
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
            drain(fds[k].fd, paths[k]);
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
        return ZEPL_ERR_PARAM;
    }
    pthread_rwlock_wrlock(&g_bc.lock);
    if (g_bc.started) {
        pthread_rwlock_unlock(&g_bc.lock);
        ZLOG_E("service has been started");
        return ZEPL_ERR_RUNNING;
    }
    g_bc.bc_port = bc_port;
    g_bc.mc_port = mc_port;
    g_bc.handler = handler;
    for (auto &slot : g_bc.slots)
        clear_slot_nolock(&slot);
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
        return ZEPL_ERR_NO_MEMORY;
    }
    g_bc.started = true;
    pthread_rwlock_unlock(&g_bc.lock);
    return ZEPL_OK;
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
        return ZEPL_ERR_PARAM;
    }
    if (!data || length < 1 || length > WQP_LAN_MAX_SEND) {
        ZLOG_E("invalid data %p-%d", (const void *)data, length);
        return ZEPL_ERR_PARAM;
    }
    if (pthread_rwlock_rdlock(&g_bc.lock) != 0) {
        ZLOG_E("bc resource is busy");
        return ZEPL_ERR_BUSY;
    }
    if (!g_bc.started) {
        pthread_rwlock_unlock(&g_bc.lock);
        ZLOG_E("service is not running");
        return ZEPL_ERR_NOT_RUNNING;
    }
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, path == 1 ? WQP_LAN_BROADCAST_ADDR : WQP_LAN_MULTICAST_ADDR, &to.sin_addr);
    int result = kSentOnNoSocket;
    for (const auto &slot : g_bc.slots) {
        int sock = path == 1 ? slot.bsock : path == 2 ? slot.msock : -1;
        if (sock < 0)
            continue;
        ssize_t n = sendto(sock, data, (size_t)length, MSG_NOSIGNAL, (struct sockaddr *)&to, sizeof to);
        if (n != length) {
            ZLOG_E("send %d, wanted %d", (int)n, length);
            result = ZEPL_ERR_SEND;
        } else {
            result = ZEPL_OK;
        }
    }
    pthread_rwlock_unlock(&g_bc.lock);
    return result;
}
