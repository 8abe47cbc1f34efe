/*
 * zepl_pending.cpp - the pending-request list.
 */
#include "zepl_pending.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/random.h>

#include "utl_thread.h"

#define LOG_TAG "ZEPL"
#include "log.h"

namespace {

// Guards the list, the cancel flag, the waiter count and every request's answer fields.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
// Set up in ensure_list_nolock rather than statically, together with the list.
pthread_cond_t g_left;    // signalled when a waiter leaves its wait
utl_list g_list;
bool g_list_ready = false;
bool g_cancelled = false; // guarded by g_lock: set by release until the next start
int g_waiting = 0;        // threads inside zepl_pending_wait_for

// Whichever entry point runs first (init, cancel, create, store, count) sets up the list and the
// condition, so no call order is required; it must run with g_lock held.
void ensure_list_nolock()
{
    if (!g_list_ready) {
        utl_list_init(&g_list);
        utl_cond_init(&g_left);
        g_list_ready = true;
    }
}

// Linear scan; the caller holds g_lock, so the list cannot change during the walk.
zepl_pending_req_s *find_nolock(uint64_t token)
{
    for (utl_list_node *n = utl_list_first(&g_list); n; n = utl_list_next(&g_list, n)) {
        zepl_pending_req_s *req = UTL_CONTAINER_OF(n, zepl_pending_req_s, node);
        if (zepl_pending_token(req) == token)
            return req;
    }
    return nullptr;
}

// A token nobody can predict: 64 bits from the kernel's random source, never 0 and never
// the token of another pending request.
uint64_t fresh_token_nolock()
{
    for (;;) {
        uint64_t t = 0;
        ssize_t n = getrandom(&t, sizeof t, 0);
        if (n != (ssize_t)sizeof t) // interrupted or no entropy yet: mix in the clock
            t ^= utl_tick_ms() * 0x9E3779B97F4A7C15ull ^ (uint64_t)(uintptr_t)&t;
        // Zero is never handed out, and a value that is already pending is drawn again.
        if (t != 0 && !find_nolock(t))
            return t;
    }
}

int store_nolock(zepl_pending_req_s *req, const wqp_msg_header_s *header, const uint8_t *payload, int length)
{
    // Room for the payload, a terminating zero and rounding to whole 32-bit words.
    size_t room = ((size_t)(length < 0 ? 0 : length) + 1 + 3) & ~(size_t)3;
    // The size is rounded up to whole words with room for a terminator: length 5 gives (5 + 4) &
    // ~3 = 8 bytes, length 3 gives 4 bytes, and length 0 or a negative length gives 4 bytes.
    uint8_t *copy = static_cast<uint8_t *>(malloc(room));
    if (!copy)
        return ZEPL_PENDING_NO_MEMORY;
    // Zeroing the copy guarantees the byte after the payload is 0.
    memset(copy, 0, room);
    if (length > 0)
        memcpy(copy, payload, (size_t)length);
    // The new copy is allocated before the old one is freed, so a failed malloc leaves an earlier
    // answer in place.
    free(req->payload); // a duplicate answer replaces the first one
    req->payload = copy;
    req->payload_length = length < 0 ? 0 : length;
    req->header = *header;
    req->answered = true;
    // This is signalled while g_lock is held, so the waiter sees answered set when its timed wait
    // returns.
    pthread_cond_signal(&req->cond);
    return ZEPL_PENDING_STORED;
}

} // namespace

void zepl_pending_init(void)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    // Clears the cancel left by a release, so waits after a new start block again.
    g_cancelled = false;
    pthread_mutex_unlock(&g_lock);
}

void zepl_pending_cancel_all(void)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    // The flag is set under the same lock the waiters test it under, so a waiter either sees it
    // before waiting or is already waiting and gets the broadcast.
    g_cancelled = true;
    for (utl_list_node *n = utl_list_first(&g_list); n; n = utl_list_next(&g_list, n))
        pthread_cond_broadcast(&UTL_CONTAINER_OF(n, zepl_pending_req_s, node)->cond);
    pthread_mutex_unlock(&g_lock);
}

void zepl_pending_release(void)
{
    zepl_pending_cancel_all();
    pthread_mutex_lock(&g_lock);
    // Every waiter is awake and only has to take the lock to leave.
    while (g_waiting > 0) {
        // The one-second timeout only drives the warning; the loop keeps going until g_waiting
        // reaches 0.
        if (utl_cond_timedwait_ms(&g_left, &g_lock, 1000) == ETIMEDOUT)
            ZLOG_W("release waits for %d requests still waiting", g_waiting);
    }
    pthread_mutex_unlock(&g_lock);
}

zepl_pending_req_s *zepl_pending_create_bound(uint64_t source, uint16_t code)
{
    zepl_pending_req_s *req = new (std::nothrow) zepl_pending_req_s;
    if (!req)
        return nullptr;
    // If the condition cannot be set up, the request is deleted before it ever reaches the list.
    if (utl_cond_init(&req->cond) != 0) {
        delete req;
        return nullptr;
    }
    req->source = source;
    req->code = code;
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    // The token is drawn and the request linked under one lock hold, so two concurrent creates
    // cannot get the same token.
    req->token = fresh_token_nolock();
    utl_list_push_back(&g_list, &req->node);
    pthread_mutex_unlock(&g_lock);
    return req;
}

zepl_pending_req_s *zepl_pending_create(void)
{
    return zepl_pending_create_bound(0, 0);
}

int zepl_pending_wait_for(zepl_pending_req_s *req, int timeout_ms)
{
    // A negative timeout counts as 0, so the wait ends at once unless the request is already
    // answered or cancelled.
    uint64_t deadline = utl_tick_ms() + (uint64_t)(timeout_ms < 0 ? 0 : timeout_ms);
    pthread_mutex_lock(&g_lock);
    g_waiting++;
    // The loop re-checks after every wake-up, so spurious or timed-out wakes recompute the
    // remaining time.
    while (!req->answered && !g_cancelled) {
        uint64_t now = utl_tick_ms();
        if (now >= deadline)
            break;
        utl_cond_timedwait_ms(&req->cond, &g_lock, (int)(deadline - now));
    }
    // Answered wins over cancelled, so an answer stored just before a release is still reported.
    int r = req->answered ? ZEPL_PENDING_ANSWERED : g_cancelled ? ZEPL_PENDING_CANCELLED : ZEPL_PENDING_TIMED_OUT;
    // The last waiter to leave wakes zepl_pending_release.
    if (--g_waiting == 0)
        pthread_cond_broadcast(&g_left);
    pthread_mutex_unlock(&g_lock);
    return r;
}

bool zepl_pending_wait(zepl_pending_req_s *req, int timeout_ms)
{
    return zepl_pending_wait_for(req, timeout_ms) == ZEPL_PENDING_ANSWERED;
}

void zepl_pending_unlink(zepl_pending_req_s *req)
{
    pthread_mutex_lock(&g_lock);
    // Checking membership first makes a second unlink, or an unlink after free's own unlink, do
    // nothing.
    if (utl_list_contains(&g_list, &req->node))
        utl_list_remove(&g_list, &req->node);
    pthread_mutex_unlock(&g_lock);
}

void zepl_pending_free(zepl_pending_req_s *req)
{
    if (!req)
        return;
    // The request is unlinked under the lock before its condition and payload go away, so a
    // concurrent store can no longer find it.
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
    int r = ZEPL_PENDING_NOT_FOUND;
    // Only unbound requests are accepted here; a request with the right token but a source is
    // refused. A code of 0 accepts any answer code.
    if (req && req->source == 0 && (req->code == 0 || req->code == header->code))
        r = store_nolock(req, header, payload, length);
    pthread_mutex_unlock(&g_lock);
    return r;
}

int zepl_pending_store_from(uint64_t source, const wqp_msg_header_s *header, const uint8_t *payload, int length)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    zepl_pending_req_s *req = find_nolock(header->token);
    int r = ZEPL_PENDING_NOT_FOUND;
    // The source must be non-zero and equal to the bound one, and the codes must match exactly; a
    // bound request with code 0 takes only an answer whose code is also 0.
    if (req && source != 0 && req->source == source && req->code == header->code)
        r = store_nolock(req, header, payload, length);
    pthread_mutex_unlock(&g_lock);
    return r;
}

int zepl_pending_count(void)
{
    pthread_mutex_lock(&g_lock);
    ensure_list_nolock();
    int n = g_list.count;
    pthread_mutex_unlock(&g_lock);
    return n;
}
