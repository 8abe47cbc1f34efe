/*
 * zepl_pending.h - pending requests: a requester registers one before sending, the receive
 * side stores the answer that matches and wakes it. Shared by the TCP and the LAN
 * exchanges; one mutex guards the list and every request's answer fields.
 *
 * Tokens are drawn from the system's random source and are never equal to another pending
 * request's, so nobody on the LAN can guess the token of a request in flight. A request
 * bound to a source (a connection handle) and a code takes an answer only from that source
 * and only with that code; an unbound one (source 0) only through zepl_pending_store.
 *
 * The requester always frees its own request; release never frees one (a requester may be
 * just leaving its wait). It cancels every wait instead and returns once nobody waits.
 */
#pragma once

#include <cstdint>
#include <pthread.h>

#include "utl_list.h"
#include "wire.h"

struct zepl_pending_req_s {
    utl_list_node node;
    uint64_t token = 0;
    uint64_t source = 0; // 0: unbound
    uint16_t code = 0;   // 0: any code
    pthread_cond_t cond;
    bool answered = false;
    wqp_msg_header_s header = {};
    uint8_t *payload = nullptr; // answer payload followed by a zero byte, or null
    int payload_length = 0;
};

// Opens the list for a library start (after a release it is closed).
void zepl_pending_init(void);
// Wakes every waiter at once (their waits end unanswered), makes every later wait return at
// once, and returns when no thread is inside a wait any more.
void zepl_pending_release(void);
// Only the first half of release: wakes every waiter and refuses later waits.
void zepl_pending_cancel_all(void);

// Creates a request and appends it to the list; null when memory ran out.
zepl_pending_req_s *zepl_pending_create(void);
// The same, bound to an answer source and the request's code.
zepl_pending_req_s *zepl_pending_create_bound(uint64_t source, uint16_t code);
inline uint64_t zepl_pending_token(const zepl_pending_req_s *req)
{
    return req->token;
}
enum zepl_pending_wait_e { ZEPL_PENDING_ANSWERED = 0, ZEPL_PENDING_TIMED_OUT = 1, ZEPL_PENDING_CANCELLED = 2 };
// Waits until the answer is stored, timeout_ms passed or the library is released.
int zepl_pending_wait_for(zepl_pending_req_s *req, int timeout_ms);
// Waits until the answer is stored or timeout_ms passed: true when answered.
bool zepl_pending_wait(zepl_pending_req_s *req, int timeout_ms);
// Takes the request off the list (it may then be read without the lock).
void zepl_pending_unlink(zepl_pending_req_s *req);
void zepl_pending_free(zepl_pending_req_s *req);

enum zepl_pending_store_e { ZEPL_PENDING_STORED = 0, ZEPL_PENDING_NOT_FOUND = -1, ZEPL_PENDING_NO_MEMORY = -2 };
// Stores a received answer (header already decoded, payload of length bytes) in the unbound
// request whose token matches (and whose code, when it has one) and wakes its requester.
int zepl_pending_store(uint64_t token, const wqp_msg_header_s *header, const uint8_t *payload, int length);
// Stores an answer from `source` in the request bound to that source with the answer's
// token and code.
int zepl_pending_store_from(uint64_t source, const wqp_msg_header_s *header, const uint8_t *payload, int length);
// Number of requests on the list.
int zepl_pending_count(void);
