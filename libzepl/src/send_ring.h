/*
 * send_ring.h - a connection's send ring: a power-of-two byte ring of whole units (16-byte
 * link header + body padded to 8 bytes), a write count, a read count and one lock. Both
 * counts return to 0 whenever they meet. Callers put units in; the send thread takes them
 * out one at a time. A reset drops everything queued, also a unit being sent.
 */
#pragma once

#include <cstdint>
#include <pthread.h>

struct send_ring_s {
    pthread_mutex_t lock;
    uint8_t *buf = nullptr;
    uint32_t size = 0;       // a power of two
    uint32_t write = 0;      // bytes written since the counts last met
    uint32_t read = 0;       // bytes taken since the counts last met
    uint32_t generation = 0; // changes at every reset
};

// Smallest power of two not below size (size >= 1).
uint32_t send_ring_round_size(int size);
// Allocates the ring with the rounded size; -1 when memory ran out.
int send_ring_init(send_ring_s *ring, int size);
void send_ring_free(send_ring_s *ring);

// Queues one unit: header (16 bytes), then the body pieces one after another, then zero
// padding up to a multiple of 8. Returns 0, or -1 without touching the ring when the free
// space is less than 16 + the padded body (*free_out tells the free space).
int send_ring_put(send_ring_s *ring, const uint8_t header[16], const uint8_t *p1, uint32_t n1, const uint8_t *p2,
                  uint32_t n2, uint32_t *free_out);

// Where the next unit lies, for the send thread (taken under the lock, used without it).
struct send_ring_unit_s {
    uint8_t header[16];
    const uint8_t *body[2]; // the body, in two pieces where it wraps
    uint32_t body_len[2];
    uint32_t advance; // 16 + padded body
    uint32_t generation;
};

enum send_ring_peek_e { SEND_RING_UNIT = 0, SEND_RING_EMPTY = 1, SEND_RING_TOO_SHORT = 2 };
// Looks at the next unit; *available tells what the ring held. SEND_RING_TOO_SHORT when the
// header's body length goes past what the ring holds: everything queued is then dropped.
int send_ring_peek(send_ring_s *ring, send_ring_unit_s *unit, uint32_t *available);
// Marks the unit as taken (unless the ring was reset meanwhile).
void send_ring_consume(send_ring_s *ring, const send_ring_unit_s *unit);
// Drops everything queued.
void send_ring_reset(send_ring_s *ring);
// Drops everything queued (caller holds the lock).
void send_ring_drop_nolock(send_ring_s *ring);
