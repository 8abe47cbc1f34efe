/*
 * send_ring.cpp - the byte ring behind every connection's send queue.
 */
#include "send_ring.h"

#include <cstdlib>
#include <cstring>

#include "wire.h"

namespace {

// n rounded up to the next multiple of 8: a unit body with its padding.
uint32_t roundUpTo8(uint32_t n)
{
    // Adds 7 and clears the low three bits: 13 gives 16, 16 stays 16 and 0 stays 0. Values within
    // 7 of 2^32 would wrap to a small result, so send_ring_put caps the body length before calling
    // this.
    return (n + 7u) & ~7u;
}

// Copies n bytes into the ring at logical position pos, wrapping at the end.
void copy_in(send_ring_s *r, uint32_t pos, const uint8_t *src, uint32_t n)
{
    // The running position is masked to an offset, which works because size is a power of two.
    // `first` is the part up to the end of the buffer, and the rest goes on at offset 0. With size
    // 16, pos 30 and n 5, `at` is 14: two bytes land at 14..15 and three at 0..2.
    uint32_t at = pos & (r->size - 1);
    uint32_t first = n < r->size - at ? n : r->size - at;
    // A null source writes zeros; send_ring_put uses this for the padding.
    if (src) {
        memcpy(r->buf + at, src, first);
        memcpy(r->buf, src + first, n - first);
    } else {
        memset(r->buf + at, 0, first);
        memset(r->buf, 0, n - first);
    }
}

void copy_out(const send_ring_s *r, uint32_t pos, uint8_t *dst, uint32_t n)
{
    uint32_t at = pos & (r->size - 1);
    uint32_t first = n < r->size - at ? n : r->size - at;
    memcpy(dst, r->buf + at, first);
    memcpy(dst + first, r->buf, n - first);
}

} // namespace

// Doubles from 1 until it reaches size, stopping at 2^31, with 16 as the floor. So 1000 gives
// 1024, 1048576 stays as it is, and 0 gives 16.
uint32_t send_ring_round_size(int size)
{
    uint32_t n = 1;
    while (n < (uint32_t)size && n < 0x80000000u)
        n <<= 1;
    return n < 16 ? 16 : n;
}

int send_ring_init(send_ring_s *ring, int size)
{
    ring->size = send_ring_round_size(size);
    ring->buf = static_cast<uint8_t *>(malloc(ring->size));
    ring->write = ring->read = ring->head_sent = 0;
    ring->claimed = false;
    if (!ring->buf)
        return -1;
    pthread_mutex_init(&ring->lock, nullptr);
    return 0;
}

void send_ring_free(send_ring_s *ring)
{
    if (!ring->buf)
        return;
    pthread_mutex_destroy(&ring->lock);
    free(ring->buf);
    ring->buf = nullptr;
}

int send_ring_put(send_ring_s *ring, const uint8_t header[16], const uint8_t *p1, uint32_t n1, const uint8_t *p2,
                  uint32_t n2, uint32_t *free_out)
{
    uint64_t body = (uint64_t)n1 + n2;
    pthread_mutex_lock(&ring->lock);
    uint32_t free_space = ring->size - (ring->write - ring->read);
    *free_out = free_space;
    // The cap keeps roundUpTo8 from wrapping, and a body larger than the ring is refused outright.
    // Example: with size 1024, write 1000 and read 200, 224 bytes are free. A 206-byte body needs
    // 16 + 208 and fits; a 209-byte body needs 16 + 216 and is refused.
    if (16 + roundUpTo8((uint32_t)(body > 0xFFFFFF00u ? 0xFFFFFF00u : body)) > free_space || body > ring->size) {
        pthread_mutex_unlock(&ring->lock);
        return -1;
    }
    // Everything is copied before write moves, all under the lock, so a peek never sees a unit
    // that is only partly written.
    uint32_t pos = ring->write;
    copy_in(ring, pos, header, 16);
    copy_in(ring, pos + 16, p1, n1);
    if (n2)
        copy_in(ring, pos + 16 + n1, p2, n2);
    uint32_t padded = roundUpTo8((uint32_t)body);
    if (padded > body)
        copy_in(ring, pos + 16 + (uint32_t)body, nullptr, padded - (uint32_t)body);
    ring->write += 16 + padded;
    pthread_mutex_unlock(&ring->lock);
    return 0;
}

int send_ring_peek(send_ring_s *ring, send_ring_unit_s *unit, uint32_t *available)
{
    pthread_mutex_lock(&ring->lock);
    uint32_t avail = ring->write - ring->read;
    *available = avail;
    if (ring->claimed) {
        pthread_mutex_unlock(&ring->lock);
        return SEND_RING_BUSY;
    }
    if (avail < 16) {
        pthread_mutex_unlock(&ring->lock);
        return SEND_RING_EMPTY;
    }
    copy_out(ring, ring->read, unit->header, 16);
    wqp_link_header_s h;
    wqp_link_header_decode(unit->header, 16, &h);
    uint32_t padded = roundUpTo8(h.body_length);
    // The unit is dropped when the magic is wrong, the body is longer than the ring, or the unit
    // runs past the written bytes. head_sent is cleared first and claimed is already false, so the
    // drop empties the whole ring instead of keeping the head.
    if (h.magic != WQP_LINK_MAGIC || h.body_length > ring->size || 16 + padded > avail) {
        ring->head_sent = 0;
        send_ring_drop_nolock(ring);
        pthread_mutex_unlock(&ring->lock);
        return SEND_RING_TOO_SHORT;
    }
    // The body pointers point straight into buf and stay valid while the claim holds. This is
    // because put writes only into free space and a drop keeps a claimed head. With size 1024,
    // read 1000 and a 40-byte body, `at` is 1016: 8 bytes lie at the end and 32 at the start.
    uint32_t at = (ring->read + 16) & (ring->size - 1);
    uint32_t first = h.body_length < ring->size - at ? h.body_length : ring->size - at;
    unit->body[0] = ring->buf + at;
    unit->body_len[0] = first;
    unit->body[1] = ring->buf;
    unit->body_len[1] = h.body_length - first;
    unit->advance = 16 + padded;
    unit->sent = ring->head_sent;
    ring->claimed = true;
    pthread_mutex_unlock(&ring->lock);
    return SEND_RING_UNIT;
}

// wire_sent counts bytes sent across every claim of this unit. The padding never goes on the wire
// but leaves with advance. A partial send only records head_sent, so the next peek returns the
// same unit with `sent` set to that count.
bool send_ring_release(send_ring_s *ring, const send_ring_unit_s *unit, uint32_t wire_sent)
{
    bool whole = wire_sent >= send_ring_unit_wire_len(unit);
    pthread_mutex_lock(&ring->lock);
    ring->claimed = false;
    if (whole) {
        ring->head_sent = 0;
        ring->read += unit->advance;
        if (ring->read == ring->write)
            ring->read = ring->write = 0;
    } else {
        ring->head_sent = wire_sent;
    }
    pthread_mutex_unlock(&ring->lock);
    return whole;
}

void send_ring_consume(send_ring_s *ring, const send_ring_unit_s *unit)
{
    send_ring_release(ring, unit, send_ring_unit_wire_len(unit));
}

bool send_ring_idle(send_ring_s *ring)
{
    pthread_mutex_lock(&ring->lock);
    bool idle = !ring->claimed && ring->write == ring->read;
    pthread_mutex_unlock(&ring->lock);
    return idle;
}

bool send_ring_mid_unit(send_ring_s *ring)
{
    pthread_mutex_lock(&ring->lock);
    bool mid = ring->claimed || ring->head_sent > 0;
    pthread_mutex_unlock(&ring->lock);
    return mid;
}

// The caller holds the lock. When the head is claimed or half sent, write is pulled back to the
// end of the head unit. Later units vanish, and the unit in flight keeps its bytes.
void send_ring_drop_nolock(send_ring_s *ring)
{
    if ((ring->claimed || ring->head_sent > 0) && ring->write - ring->read >= 16) {
        // The head unit is on its way: keep it, and everything after it may go.
        uint8_t raw[16];
        copy_out(ring, ring->read, raw, 16);
        wqp_link_header_s h;
        wqp_link_header_decode(raw, 16, &h);
        ring->write = ring->read + 16 + roundUpTo8(h.body_length);
        return;
    }
    ring->read = ring->write = 0;
    ring->head_sent = 0;
}

void send_ring_reset(send_ring_s *ring)
{
    pthread_mutex_lock(&ring->lock);
    send_ring_drop_nolock(ring);
    pthread_mutex_unlock(&ring->lock);
}

// With head_sent at 0, the next peek reports sent 0, so the head unit goes out from its first byte
// on the new socket.
void send_ring_new_stream(send_ring_s *ring)
{
    pthread_mutex_lock(&ring->lock);
    ring->head_sent = 0;
    pthread_mutex_unlock(&ring->lock);
}
