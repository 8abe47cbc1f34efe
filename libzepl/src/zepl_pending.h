/*
 * zepl_pending.h - pending requests: a requester registers one before sending, the receive
 * side stores the answer whose token matches and wakes it. Shared by the TCP and the LAN
 * exchanges; one mutex guards the list and every request's answer fields.
 * Tokens come from a counter and are never reused while the process runs, so an answer that
 * arrives after its requester gave up can never be taken for the answer of a newer request.
 */
#pragma once

#include <cstdint>
#include <pthread.h>

#include "utl_list.h"
#include "wire.h"

struct zepl_pending_req_s {
    utl_list_node node;
    uint64_t token = 0;
    pthread_cond_t cond;
    bool answered = false;
    wqp_msg_header_s header = {};
    uint8_t *payload = nullptr; // answer payload followed by a zero byte, or null
    int payload_length = 0;
};

void zepl_pending_init(void);
// Frees every request still listed (library release).
void zepl_pending_release(void);

// Creates a request and appends it to the list; null when memory ran out.
zepl_pending_req_s *zepl_pending_create(void);
inline uint64_t zepl_pending_token(const zepl_pending_req_s *req)
{
    return req->token;
}
// Waits until the answer is stored or timeout_ms passed: true when answered.
bool zepl_pending_wait(zepl_pending_req_s *req, int timeout_ms);
// Takes the request off the list (it may then be read without the lock).
void zepl_pending_unlink(zepl_pending_req_s *req);
void zepl_pending_free(zepl_pending_req_s *req);

enum zepl_pending_store_e { ZEPL_PENDING_STORED = 0, ZEPL_PENDING_NOT_FOUND = -1, ZEPL_PENDING_NO_MEMORY = -2 };
// Stores a received answer (header already decoded, payload of length bytes) in the request
// whose token matches and wakes its requester.
int zepl_pending_store(uint64_t token, const wqp_msg_header_s *header, const uint8_t *payload, int length);
// Number of requests on the list.
int zepl_pending_count(void);
