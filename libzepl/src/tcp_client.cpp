/*
 * tcp_client.cpp - the client layer: lists of connections and their handles, connect and
 * destroy, and the look-up every caller operation starts with.
 */
#include "tcp_client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "rua.h"
#include "tcp_auth_memory.h"
#include "tcp_handles.h"
#include "utl_socket.h"
#include "utl_thread.h"

#define LOG_TAG "TC"
#include "log.h"

namespace {

// Caps how many rua tcp_client_start makes ahead of time. Connections beyond this number are
// allocated at connect.
constexpr int kMaxPreallocated = 256;
// Size used for both the send ring and the receive buffer when the caller passes a size below 1.
constexpr int kDefaultBufSize = 1048576;
constexpr int kLoginRecordSize = 64;

// Single global state. The idle list holds rua ready for reuse and the active list holds live
// connections. `started` is atomic because it is read without a lock.
struct tc_state_s {
    std::atomic<bool> started{false};
    pthread_mutex_t idle_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_t active_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_t reconnect_lock = PTHREAD_MUTEX_INITIALIZER;
    utl_list idle;
    utl_list active;
    bool auto_reconnect = false;
    int interval_s = 30;
    zepl_connect_cb connect_cb = nullptr;
    tcp_data_fn on_data = nullptr;
    char name[32] = {};
    // Receive threads are joinable: a finished one leaves its id here to be joined by the
    // next connect or by stop, so that stop returns only when no thread is left.
    pthread_mutex_t threads_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t threads_cond = PTHREAD_COND_INITIALIZER;
    int live_threads = 0;
    std::vector<pthread_t> finished;
};

tc_state_s g_tc;

// Swaps the ids out under the lock and joins them without it. This way a receive thread that is
// finishing and pushing its id never waits behind a join.
void join_finished()
{
    pthread_mutex_lock(&g_tc.threads_lock);
    std::vector<pthread_t> done;
    done.swap(g_tc.finished);
    pthread_mutex_unlock(&g_tc.threads_lock);
    for (pthread_t t : done)
        pthread_join(t, nullptr);
}

// Refuses a rua that already carries a list id, or one the list rejects. It only logs, and leaves
// list_id untouched.
void list_push(utl_list *list, int id, rua_s *rua)
{
    if (rua->list_id != 0 || utl_list_push_back(list, &rua->node) != 0) {
        ZLOG_W("node %p (%d) was already in list %p (%d)", (void *)rua, rua->list_id, (void *)list, id);
        return;
    }
    rua->list_id = id;
}

void list_remove(utl_list *list, int id, rua_s *rua)
{
    if (rua->list_id != id || utl_list_remove(list, &rua->node) != 0) {
        ZLOG_W("node %p (%d) was not in list %p (%d)", (void *)rua, rua->list_id, (void *)list, id);
        return;
    }
    rua->list_id = 0;
}

// The two mutexes are made once for the rua's whole life. Reuse through the idle list keeps them,
// and only free_rua destroys them.
rua_s *new_rua()
{
    rua_s *rua = new (std::nothrow) rua_s;
    if (rua) {
        pthread_mutex_init(&rua->param_lock, nullptr);
        pthread_mutex_init(&rua->sock_lock, nullptr);
    }
    return rua;
}

void free_rua(rua_s *rua)
{
    pthread_mutex_destroy(&rua->param_lock);
    pthread_mutex_destroy(&rua->sock_lock);
    delete rua;
}

// Takes an idle rua or makes a new one, cleared for a new connection.
rua_s *take_rua()
{
    // The first idle rua is reused before any new allocation. The flags below are reset because a
    // reused rua still holds the values of its previous connection. Buffers and the handle are set
    // later, by connect.
    pthread_mutex_lock(&g_tc.idle_lock);
    rua_s *rua = nullptr;
    if (utl_list_node *n = utl_list_first(&g_tc.idle)) {
        rua = UTL_CONTAINER_OF(n, rua_s, node);
        list_remove(&g_tc.idle, 1, rua);
        ZLOG_D("get a idle rua %p", (void *)rua);
    }
    pthread_mutex_unlock(&g_tc.idle_lock);
    if (!rua) {
        rua = new_rua();
        if (!rua) {
            ZLOG_E("get rua failed");
            return nullptr;
        }
        ZLOG_D("get a new rua %p", (void *)rua);
    }
    rua->sock = -1;
    rua->keepalive_answer = false;
    rua->send_thread_started = false;
    rua->send_run = false;
    rua->recv_loop = false;
    rua->sem_ready = rua->wake_ready = false;
    rua->state = 0;
    rua->close_flag = false;
    return rua;
}

// Can follow a prepare_buffers that stopped part way. free of null does nothing, send_ring_free
// returns when there is no buffer, and each semaphore is destroyed only if its ready flag says it
// was made.
void release_buffers(rua_s *rua)
{
    free(rua->connect_body);
    rua->connect_body = nullptr;
    send_ring_free(&rua->ring);
    free(rua->recv_buf);
    rua->recv_buf = nullptr;
    if (rua->sem_ready)
        zepl_sem_destroy(&rua->send_sem);
    if (rua->wake_ready)
        zepl_sem_destroy(&rua->wake);
    rua->sem_ready = rua->wake_ready = false;
}

void back_to_idle(rua_s *rua)
{
    pthread_mutex_lock(&g_tc.idle_lock);
    list_push(&g_tc.idle, 1, rua);
    pthread_mutex_unlock(&g_tc.idle_lock);
}

// Allocates what a connection needs; false (logged) when memory ran out.
bool prepare_buffers(rua_s *rua, const uint8_t *user_data, int user_data_len)
{
    // calloc zeroes the 64-byte login record; the user data follows it. With no user data the body
    // is exactly 64 bytes.
    rua->connect_body_len = kLoginRecordSize + user_data_len;
    rua->connect_body = static_cast<uint8_t *>(calloc(1, (size_t)rua->connect_body_len));
    if (!rua->connect_body)
        return false;
    if (user_data_len > 0)
        memcpy(rua->connect_body + kLoginRecordSize, user_data, (size_t)user_data_len);
    if (send_ring_init(&rua->ring, rua->send_buf_size) != 0) {
        fprintf(stderr, "failed to malloc memory\n");
        ZLOG_E("rua %p malloc send buf %d failed", (void *)rua, rua->send_buf_size);
        return false;
    }
    // The extra byte leaves room for the zero byte written after a received unit that fills the
    // buffer.
    rua->recv_buf = static_cast<uint8_t *>(malloc((size_t)rua->recv_buf_size + 1));
    if (!rua->recv_buf) {
        ZLOG_E("rua %p malloc recv buf %d failed", (void *)rua, rua->recv_buf_size);
        return false;
    }
    // A wake-up, not a count of units: the send thread empties the ring at every wake-up.
    rua->sem_ready = zepl_sem_init(&rua->send_sem, 0, 1) == 0;
    rua->wake_ready = zepl_sem_init(&rua->wake, 0, 1) == 0;
    if (!rua->sem_ready || !rua->wake_ready) {
        ZLOG_E("rua %p create send semaphore failed", (void *)rua);
        return false;
    }
    return true;
}

bool valid_ip(const char *ip)
{
    unsigned a, b, c, d;
    char tail;
    return ip && sscanf(ip, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256 && c < 256 &&
           d < 256;
}

// Counts the receive thread about to start and makes room for its id in the finished
// list, so that the thread's end never allocates; false when memory ran out.
bool reserve_thread_slot()
{
    // Capacity covers the ids already waiting, every live thread and the new one. Each thread's
    // push_back in tcp_client_destroy then fits without allocating. The count rises only when the
    // reserve succeeded.
    pthread_mutex_lock(&g_tc.threads_lock);
    bool ok = true;
    try {
        g_tc.finished.reserve(g_tc.finished.size() + (size_t)g_tc.live_threads + 1);
        g_tc.live_threads++;
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    pthread_mutex_unlock(&g_tc.threads_lock);
    return ok;
}

} // namespace

// On success this returns with the active list lock still held. tcp_client_destroy cannot retire
// the handle until the caller calls tcp_client_unlock. On failure the lock is released before
// logging.
rua_s *tcp_client_lock_handle(ZEPL_HANDLE handle, int *result)
{
    pthread_mutex_lock(&g_tc.active_lock);
    int why = TCP_HANDLE_UNKNOWN;
    rua_s *rua = tcp_handle_lookup_nolock(handle, &why);
    if (rua) {
        *result = ZEPL_OK;
        return rua;
    }
    pthread_mutex_unlock(&g_tc.active_lock);
    if (why == TCP_HANDLE_GONE) {
        ZLOG_E("rua %p is offline", handle);
        *result = ZEPL_ERR_PARAM;
    } else {
        ZLOG_E("rua %p is not running", handle);
        *result = ZEPL_ERR_HANDLE;
    }
    return nullptr;
}

void tcp_client_unlock(void)
{
    pthread_mutex_unlock(&g_tc.active_lock);
}

int tcp_client_start(const char *name, int max_conn, int auto_reconnect, int interval_s, zepl_connect_cb connect_cb,
                     tcp_data_fn on_data)
{
    utl_socket_startup();
    if (g_tc.started.load()) {
        ZLOG_E("tcp client had inited");
        return ZEPL_ERR_ALREADY_INITED;
    }
    utl_list_init(&g_tc.idle);
    utl_list_init(&g_tc.active);
    // Negative counts give 0 and large ones are clamped, so 1000 gives 256. A failed allocation
    // just ends preallocation; connect allocates on demand later.
    int prealloc = max_conn < 0 ? 0 : max_conn > kMaxPreallocated ? kMaxPreallocated : max_conn;
    for (int i = 0; i < prealloc; ++i) {
        rua_s *rua = new_rua();
        if (!rua)
            break;
        list_push(&g_tc.idle, 1, rua);
    }
    g_tc.connect_cb = connect_cb;
    g_tc.on_data = on_data;
    snprintf(g_tc.name, sizeof g_tc.name, "%s", name ? name : "");
    pthread_mutex_lock(&g_tc.reconnect_lock);
    g_tc.auto_reconnect = auto_reconnect != 0;
    g_tc.interval_s = interval_s < 1 ? 30 : interval_s;
    pthread_mutex_unlock(&g_tc.reconnect_lock);
    ZLOG_I("net client sdk build version %s, %s (A%d)", __DATE__, __TIME__, 2);
    // Set last, so a connect that sees started also finds the lists initialised.
    g_tc.started.store(true);
    return ZEPL_OK;
}

bool tcp_client_started(void)
{
    return g_tc.started.load();
}

// The receive threads do the actual closing and call tcp_client_destroy. The active lock is
// released before waiting so they can take it. started goes false only after every thread has
// ended and been joined; then the idle rua are freed.
void tcp_client_stop(void)
{
    if (!g_tc.started.load())
        return;
    // Close every live connection the way Disconnect does, then wait for its threads.
    pthread_mutex_lock(&g_tc.active_lock);
    for (utl_list_node *n = utl_list_first(&g_tc.active); n; n = utl_list_next(&g_tc.active, n)) {
        rua_s *rua = UTL_CONTAINER_OF(n, rua_s, node);
        rua->close_flag = true;
        zepl_sem_post(&rua->wake);
    }
    pthread_mutex_unlock(&g_tc.active_lock);
    pthread_mutex_lock(&g_tc.threads_lock);
    while (g_tc.live_threads > 0)
        pthread_cond_wait(&g_tc.threads_cond, &g_tc.threads_lock);
    pthread_mutex_unlock(&g_tc.threads_lock);
    join_finished();

    g_tc.started.store(false);
    tcp_auth_memory_clear(); // the next start is a new run
    pthread_mutex_lock(&g_tc.idle_lock);
    while (utl_list_node *n = utl_list_pop_front(&g_tc.idle))
        free_rua(UTL_CONTAINER_OF(n, rua_s, node));
    pthread_mutex_unlock(&g_tc.idle_lock);
}

// Order: validate, join finished threads, take a rua, fill it, allocate, count the thread, issue a
// handle, start the thread. Any failure after the rua is taken undoes the earlier steps and
// returns ZEPL_ERR_NO_MEMORY, even when it was the thread start that failed.
int tcp_client_connect(int send_buf_size, int recv_buf_size, const char *ip, int channel, const char *user,
                       const char *password, const uint8_t *user_data, int user_data_len, uint64_t user_ctx,
                       int connect_timeout_ms, ZEPL_HANDLE *handle)
{
    *handle = nullptr;
    if (!g_tc.started.load()) {
        ZLOG_E("tcp client was not inited");
        return ZEPL_ERR_NOT_INITED;
    }
    if (!valid_ip(ip)) {
        ZLOG_E("invalid server ip %s", ip ? ip : "(null)");
        return ZEPL_ERR_PARAM;
    }
    join_finished();
    rua_s *rua = take_rua();
    if (!rua)
        return ZEPL_ERR_NO_MEMORY;
    // A null buffer or a negative length both mean no user data.
    if (user_data_len < 0 || !user_data)
        user_data_len = 0;
    ZLOG_I("server_ip=%s, server_channel=%d, user_data_len=%d", ip, channel, user_data_len);
    snprintf(rua->ip, sizeof rua->ip, "%s", ip);
    rua->port = WQP_TCP_PORT;
    rua->channel = channel;
    pthread_mutex_lock(&rua->param_lock);
    snprintf(rua->user, sizeof rua->user, "%s", user ? user : "");
    snprintf(rua->password, sizeof rua->password, "%s", password ? password : "");
    pthread_mutex_unlock(&rua->param_lock);
    rua->media_bits = (channel == 0 || channel == 1) ? 3u : 0u;
    rua->media_timeout_ms = 10000;
    rua->connect_timeout_ms = connect_timeout_ms < 1 ? 5000 : connect_timeout_ms;
    rua->user_ctx = user_ctx;
    rua->send_buf_size = send_buf_size < 1 ? kDefaultBufSize : send_buf_size;
    rua->recv_buf_size = recv_buf_size < 1 ? kDefaultBufSize : recv_buf_size;

    // The short circuit means the thread slot is reserved only after the buffers exist. The
    // decrement in the rollback below happens only on this path, so live_threads stays balanced.
    bool ok = prepare_buffers(rua, user_data, user_data_len) && reserve_thread_slot();
    if (ok) {
        // On the active list with its handle before the thread runs, so the handle is
        // usable at once.
        pthread_mutex_lock(&g_tc.active_lock);
        rua->handle = tcp_handle_issue_nolock(rua);
        if (rua->handle)
            list_push(&g_tc.active, 2, rua);
        pthread_mutex_unlock(&g_tc.active_lock);
        ok = rua->handle != nullptr;
        if (ok && utl_thread_create(&rua->recv_thread, _tcp_recv_thread, rua, 0, "zepl-recv") != 0) {
            ZLOG_E("rua %p create connect task failed", (void *)rua);
            ok = false;
        }
        // Rollback: the handle is retired so it finds nothing, and the slot counted by
        // reserve_thread_slot is given back.
        if (!ok) {
            pthread_mutex_lock(&g_tc.active_lock);
            if (rua->handle) {
                list_remove(&g_tc.active, 2, rua);
                tcp_handle_retire_nolock(rua->handle);
                rua->handle = nullptr;
            }
            pthread_mutex_unlock(&g_tc.active_lock);
            pthread_mutex_lock(&g_tc.threads_lock);
            g_tc.live_threads--;
            pthread_mutex_unlock(&g_tc.threads_lock);
        }
    }
    if (!ok) {
        release_buffers(rua);
        back_to_idle(rua);
        return ZEPL_ERR_NO_MEMORY;
    }
    *handle = rua->handle;
    return ZEPL_OK;
}

// connect already put the rua on the active list, so the push happens only when it is not there.
void tcp_client_activate(rua_s *rua)
{
    pthread_mutex_lock(&g_tc.active_lock);
    if (rua->list_id != 2)
        list_push(&g_tc.active, 2, rua);
    pthread_mutex_unlock(&g_tc.active_lock);
}

void tcp_client_destroy(rua_s *rua)
{
    // From here on no caller finds this connection: its handle is gone for good.
    pthread_mutex_lock(&g_tc.active_lock);
    // The handle is retired first, under the active lock, so no caller can reach the rua while it
    // is torn down.
    list_remove(&g_tc.active, 2, rua);
    tcp_handle_retire_nolock(rua->handle);
    pthread_mutex_unlock(&g_tc.active_lock);
    // The send thread is stopped and joined before the socket closes and the ring is freed,
    // because it reads both.
    if (rua->send_thread_started) {
        rua->send_run = false;
        zepl_sem_interrupt(&rua->send_sem);
        pthread_join(rua->send_thread, nullptr);
        rua->send_thread_started = false;
    }
    ZLOG_I(RUA_FMT "recv thread exit ...", RUA_ARGS(rua));
    tcp_client_close_socket(rua);
    release_buffers(rua);
    back_to_idle(rua);
    // From here on the rua may belong to a new connection: only the thread's own id is used.
    pthread_mutex_lock(&g_tc.threads_lock);
    // Once back_to_idle has run, a new connect may own this rua and overwrite recv_thread, so the
    // thread records its own id instead.
    g_tc.finished.push_back(pthread_self()); // room was reserved at connect: no allocation
    g_tc.live_threads--;
    // Wakes tcp_client_stop, which waits for live_threads to reach 0.
    pthread_cond_broadcast(&g_tc.threads_cond);
    pthread_mutex_unlock(&g_tc.threads_lock);
}

void tcp_client_close_socket(rua_s *rua)
{
    pthread_mutex_lock(&rua->sock_lock);
    // The exchange leaves -1 behind, so a second close finds nothing to close. The lock makes the
    // close wait for a unit the send thread is writing.
    int sock = rua->sock.exchange(-1);
    if (sock >= 0)
        utl_socket_close(sock);
    pthread_mutex_unlock(&rua->sock_lock);
}

int tcp_client_set_auto_reconnect(int flag, int interval_s)
{
    if (!g_tc.started.load())
        return ZEPL_ERR_NOT_INITED;
    pthread_mutex_lock(&g_tc.reconnect_lock);
    g_tc.auto_reconnect = flag != 0;
    // An interval of 0 or below gives 30, the same rule start applies.
    g_tc.interval_s = interval_s <= 0 ? 30 : interval_s;
    pthread_mutex_unlock(&g_tc.reconnect_lock);
    return ZEPL_OK;
}

void tcp_client_reconnect_settings(bool *auto_reconnect, int *interval_s)
{
    pthread_mutex_lock(&g_tc.reconnect_lock);
    *auto_reconnect = g_tc.auto_reconnect;
    *interval_s = g_tc.interval_s;
    pthread_mutex_unlock(&g_tc.reconnect_lock);
}

void tcp_client_report(rua_s *rua, int status)
{
    // Called without any lock held; does nothing when no callback was given at start.
    if (g_tc.connect_cb)
        g_tc.connect_cb(rua->handle, status, rua->user_ctx);
}

int tcp_client_dispatch(rua_s *rua, uint8_t *body, int length)
{
    // Without a data handler every unit counts as invalid (0xFF).
    return g_tc.on_data ? g_tc.on_data(rua->handle, body, length, rua->user_ctx) : 0xFF;
}
