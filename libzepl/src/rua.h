/*
 * rua.h - one TCP connection to one camera channel, with its receive and send threads.
 * Callers never see a rua: they hold a handle (tcp_handles.h) that is looked up under the
 * active list lock. A finished rua goes back to the idle list and its memory may serve a
 * later connection, but under a new handle; the old handle then finds nothing.
 *
 * Ownership: the receive thread owns the socket for reading, the login and `state`; the send
 * thread owns the socket for writing; callers touch only the ring (under its lock), the
 * semaphore, the atomics and, under `param_lock`, the credentials.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "send_ring.h"
#include "utl_list.h"
#include "zepl_sdk.h"
#include "zepl_sem.h"

struct rua_s {
    utl_list_node node;
    int list_id = 0; // 1 idle list, 2 active list, 0 none
    ZEPL_HANDLE handle = nullptr; // what callers and callbacks know this connection by

    std::atomic<int> sock{-1};
    pthread_mutex_t sock_lock; // held by the send thread while it writes a unit, and to close
    char ip[16] = {};
    int port = 0;
    int channel = 0;
    pthread_mutex_t param_lock; // guards user and password
    char user[32] = {};
    char password[32] = {};
    std::atomic<uint32_t> media_bits{0};
    uint8_t *connect_body = nullptr; // 64-byte login record, then the caller's user data
    int connect_body_len = 0;
    uint64_t user_ctx = 0;

    send_ring_s ring;
    int send_buf_size = 0;
    int recv_buf_size = 0;
    uint8_t *recv_buf = nullptr; // recv_buf_size + 1 bytes
    uint8_t rx[8192];            // the receive thread's staging buffer (tcp_rx.h)
    int rx_start = 0;
    int rx_end = 0;
    int connect_timeout_ms = 0;
    std::atomic<int> media_timeout_ms{10000};

    std::atomic<bool> keepalive_answer{false};
    pthread_t send_thread{};
    bool send_thread_started = false;
    std::atomic<bool> send_run{false};
    pthread_t recv_thread{};
    std::atomic<bool> recv_loop{false};
    zepl_sem_s send_sem; // a wake-up for the send thread (ceiling 1): it drains the ring each time
    bool sem_ready = false;
    zepl_sem_s wake; // posted by disconnect, release and new credentials: ends a nap early
    bool wake_ready = false;

    std::atomic<int> state{0};
    std::atomic<bool> close_flag{false};
};
