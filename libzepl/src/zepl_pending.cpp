/*
 * zepl_pending.cpp - the pending-request list.
 */
#include "zepl_pending.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "utl_thread.h"

namespace {

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
utl_list g_list;
bool g_list_ready = false;
uint64_t g_next_token = 1; // guarded by g_lock

void ensure_list_nolock()
{
    if (!g_list_ready) {
        utl_list_init(&g_list);
        g_list_ready = true;
    }
}

zepl_pending_req_s *find_nolock(uint64_t token)
{
    for (utl_list_node *n = utl_list_first(&g_list); n; n = utl_list_next(&g_list, n)) {
        zepl_pending_req_s *req = UTL_CONTAINER_OF(n, zepl_pending_req_s, node);
        if (zepl_pending_token(req) == token)
            return req;
    }
    return nullptr;
}

} // namespace

void zepl_pending_init(void)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    pthread_mutex_unlock(&g_lock);
}

void zepl_pending_release(void)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    while (utl_list_node *n = utl_list_pop_front(&g_list)) {
        zepl_pending_req_s *req = UTL_CONTAINER_OF(n, zepl_pending_req_s, node);
        pthread_cond_destroy(&req->cond);
        free(req->payload);
        delete req;
    }
    pthread_mutex_unlock(&g_lock);
}

zepl_pending_req_s *zepl_pending_create(void)
{
    zepl_pending_req_s *req = new (std::nothrow) zepl_pending_req_s;
    if (!req)
        return nullptr;
    if (utl_cond_init(&req->cond) != 0) {
        delete req;
        return nullptr;
    }
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    req->token = g_next_token++;
    utl_list_push_back(&g_list, &req->node);
    pthread_mutex_unlock(&g_lock);
    return req;
}

bool zepl_pending_wait(zepl_pending_req_s *req, int timeout_ms)
{
    uint64_t deadline = utl_tick_ms() + (uint64_t)(timeout_ms < 0 ? 0 : timeout_ms);
    pthread_mutex_lock(&g_lock);
    while (!req->answered) {
        uint64_t now = utl_tick_ms();
        if (now >= deadline)
            break;
        utl_cond_timedwait_ms(&req->cond, &g_lock, (int)(deadline - now));
    }
    bool answered = req->answered;
    pthread_mutex_unlock(&g_lock);
    return answered;
}

void zepl_pending_unlink(zepl_pending_req_s *req)
{
    pthread_mutex_lock(&g_lock);
    if (utl_list_contains(&g_list, &req->node))
        utl_list_remove(&g_list, &req->node);
    pthread_mutex_unlock(&g_lock);
}

void zepl_pending_free(zepl_pending_req_s *req)
{
    if (!req)
        return;
    zepl_pending_unlink(req);
    pthread_cond_destroy(&req->cond);
    free(req->payload);
    delete req;
}

int zepl_pending_store(uint64_t token, const wqp_msg_header_s *header, const uint8_t *payload, int length)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    zepl_pending_req_s *req = find_nolock(token);
    if (!req) {
        pthread_mutex_unlock(&g_lock);
        return ZEPL_PENDING_NOT_FOUND;
    }
    // Room for the payload, a terminating zero and rounding to whole 32-bit words.
    size_t room = ((size_t)(length < 0 ? 0 : length) + 1 + 3) & ~(size_t)3;
    uint8_t *copy = static_cast<uint8_t *>(malloc(room));
    if (!copy) {
        pthread_mutex_unlock(&g_lock);
        return ZEPL_PENDING_NO_MEMORY;
    }
    memset(copy, 0, room);
    if (length > 0)
        memcpy(copy, payload, (size_t)length);
    free(req->payload); // a duplicate answer replaces the first one
    req->payload = copy;
    req->payload_length = length < 0 ? 0 : length;
    req->header = *header;
    req->answered = true;
    pthread_cond_signal(&req->cond);
    pthread_mutex_unlock(&g_lock);
    return ZEPL_PENDING_STORED;
}

int zepl_pending_count(void)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    int n = g_list.count;
    pthread_mutex_unlock(&g_lock);
    return n;
}
