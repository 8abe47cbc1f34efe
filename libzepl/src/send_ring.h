/*
 * send_ring.h - a connection's send ring: a power-of-two byte ring of whole units (16-byte
 * link header + body padded to 8 bytes), a write count, a read count and one lock. Both
 * counts return to 0 whenever they meet. Units leave from the head one at a time: whoever
 * sends (the send thread, or a caller that found the ring idle) claims the head unit, sends
 * from it without the lock and then releases it with how much of it went out. A unit that
 * went out in part stays at the head until the rest has gone, and a reset drops only the
 * units behind it, so the byte stream to the camera never loses step and nothing new is
 * written over bytes that are still being read.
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
    bool claimed = false;    // the head unit is being sent by someone
    uint32_t head_sent = 0;  // bytes of the head unit already on the wire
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

// Where the claimed head unit lies (taken under the lock, read without it while claimed).
struct send_ring_unit_s {
    uint8_t header[16];
    const uint8_t *body[2]; // the body, in two pieces where it wraps
    uint32_t body_len[2];
    uint32_t advance; // 16 + padded body
    uint32_t sent;    // bytes of header + body already on the wire before this claim
};

// Bytes of the unit that go on the wire: header and unpadded body.
inline uint32_t send_ring_unit_wire_len(const send_ring_unit_s *u)
{
    return 16 + u->body_len[0] + u->body_len[1];
}

enum send_ring_peek_e { SEND_RING_UNIT = 0, SEND_RING_EMPTY = 1, SEND_RING_TOO_SHORT = 2, SEND_RING_BUSY = 3 };
// Claims the head unit; *available tells what the ring held. SEND_RING_BUSY when someone else
// holds the claim. SEND_RING_TOO_SHORT when the header's body length goes past what the ring
// holds: everything queued is then dropped.
int send_ring_peek(send_ring_s *ring, send_ring_unit_s *unit, uint32_t *available);
// Gives the claim back with `wire_sent` bytes of the unit on the wire in total; a whole unit
// leaves the ring. True when the unit has gone whole.
bool send_ring_release(send_ring_s *ring, const send_ring_unit_s *unit, uint32_t wire_sent);
// The unit went out whole.
void send_ring_consume(send_ring_s *ring, const send_ring_unit_s *unit);
// True when the ring holds nothing and nobody is sending from it.
bool send_ring_idle(send_ring_s *ring);
// True when a unit is claimed or half sent: nothing else may go on the wire now.
bool send_ring_mid_unit(send_ring_s *ring);
// A new connection starts: a unit that went out in part on the old one goes out whole.
void send_ring_new_stream(send_ring_s *ring);
// Drops everything queued except a unit that is being sent or went out in part.
void send_ring_reset(send_ring_s *ring);
// The same, for a caller that holds the lock.
void send_ring_drop_nolock(send_ring_s *ring);
