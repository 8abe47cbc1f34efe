// The send ring: power-of-two sizes, 8-byte aligned units, refusal without damage when a unit
// does not fit, wrap-around at the end of the buffer, and reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "send_ring.h"
#include "wire.h"

namespace {

// Builds the 16-byte encoded link header of a DATA unit announcing the given body length; the ring
// takes this header and the body as separate arguments.
std::vector<uint8_t> header(uint32_t body)
{
    wqp_link_header_s h = {WQP_LINK_MAGIC, 1, {0, 0, 0}, WQP_LINK_DATA, 0, body};
    std::vector<uint8_t> out(16);
    wqp_link_header_encode(&h, out.data());
    return out;
}

// A unit's body can lie in two pieces, the second from the start of the buffer when it crosses the
// end; joining them must give back exactly the body that was put.
std::vector<uint8_t> body_of(const send_ring_unit_s &u)
{
    std::vector<uint8_t> out(u.body[0], u.body[0] + u.body_len[0]);
    out.insert(out.end(), u.body[1], u.body[1] + u.body_len[1]);
    return out;
}

TEST(ZeplSendRing, SizesRoundUpToPowersOfTwo)
{
    // Sizes go up to the next power of two, while an exact power such as 1024 or 1048576 stays as
    // it is.
    EXPECT_EQ(send_ring_round_size(1000), 1024u);
    EXPECT_EQ(send_ring_round_size(1024), 1024u);
    EXPECT_EQ(send_ring_round_size(1025), 2048u);
    EXPECT_EQ(send_ring_round_size(1048576), 1048576u);
}

TEST(ZeplSendRing, UnitThatDoesNotFitIsRefusedAndTheRingIsUntouched)
{
    send_ring_s ring;
    // 1000 is rounded to 1024, the size all the arithmetic below rests on.
    ASSERT_EQ(send_ring_init(&ring, 1000), 0);
    EXPECT_EQ(ring.size, 1024u);
    std::vector<uint8_t> a(500, 'a');
    uint32_t free_space = 0;
    ASSERT_EQ(send_ring_put(&ring, header(500).data(), a.data(), 500, nullptr, 0, &free_space), 0);
    // 500 rounds up to 504, and the 16-byte header comes first, so write stands at 520.
    EXPECT_EQ(ring.write, 16u + 504u) << "body padded to a multiple of 8";
    std::vector<uint8_t> b(496, 'b'); // 16 + 496 = 512 > 504 free
    // The refusal must leave everything as it was: free_space reports the 504 bytes left, and
    // neither write nor read moves.
    EXPECT_EQ(send_ring_put(&ring, header(496).data(), b.data(), 496, nullptr, 0, &free_space), -1);
    EXPECT_EQ(free_space, 504u);
    EXPECT_EQ(ring.write, 520u);
    EXPECT_EQ(ring.read, 0u);
    std::vector<uint8_t> c(488, 'c'); // exactly fills the ring
    EXPECT_EQ(send_ring_put(&ring, header(488).data(), c.data(), 488, nullptr, 0, &free_space), 0);
    // Write reaches 1024, equal to size, while read is still 0: a full ring keeps write at the
    // size rather than folding it back to 0.
    EXPECT_EQ(ring.write, 1024u);
    send_ring_free(&ring);
}

TEST(ZeplSendRing, UnitsComeOutWholeAlsoAcrossTheEnd)
{
    send_ring_s ring;
    ASSERT_EQ(send_ring_init(&ring, 256), 0);
    uint32_t free_space, available;
    // One unit always stays queued, so the counts never meet and positions run around the
    // ring; units of odd sizes put headers and bodies across the end.
    std::vector<std::vector<uint8_t>> queued;
    auto put = [&](int round) {
        // Body lengths vary from 1 to 90 with the round, e.g. round 1 gives 1 + 37 = 38, round 2
        // gives 75 and round 3 gives 1 + 111 % 90 = 22, so unit sizes never line up with the
        // 256-byte end.
        uint32_t n = 1 + (uint32_t)(round * 37) % 90;
        std::vector<uint8_t> body(n);
        for (uint32_t i = 0; i < n; ++i)
            body[i] = (uint8_t)(round * 7 + i);
        // The body is handed to put in two pieces split at n / 3 (38 splits into 12 and 26), so
        // put must also join its two source pieces into one unit.
        uint32_t split = n / 3;
        ASSERT_EQ(send_ring_put(&ring, header(n).data(), body.data(), split, body.data() + split, n - split,
                                &free_space),
                  0);
        queued.push_back(body);
    };
    put(0);
    bool wrapped = false;
    // Each round adds one unit and takes the oldest one, so units must come out in first-in,
    // first-out order.
    for (int round = 1; round < 60; ++round) {
        put(round);
        send_ring_unit_s u;
        ASSERT_EQ(send_ring_peek(&ring, &u, &available), SEND_RING_UNIT);
        wrapped = wrapped || u.body_len[1] > 0;
        EXPECT_EQ(body_of(u), queued.front()) << "round " << round;
        // The advance of every unit stays a multiple of 8, matching the 16-byte header plus a body
        // padded to 8.
        EXPECT_EQ(u.advance % 8, 0u);
        queued.erase(queued.begin());
        send_ring_consume(&ring, &u);
    }
    EXPECT_TRUE(wrapped) << "some body was split at the end of the ring";
    send_ring_unit_s last;
    ASSERT_EQ(send_ring_peek(&ring, &last, &available), SEND_RING_UNIT);
    send_ring_consume(&ring, &last);
    // Consuming the only unit left makes read equal write, and both go back to 0.
    EXPECT_EQ(ring.read, 0u) << "the counts return to 0 when they meet";
    EXPECT_EQ(ring.write, 0u);
    send_ring_free(&ring);
}

// A reset while a unit is being sent keeps that unit: new units go behind it instead of
// over the bytes the sender is still reading, and units not yet started are dropped.
TEST(ZeplSendRing, ResetKeepsTheUnitBeingSentAndDropsTheRest)
{
    // A 128-byte ring holds two 40-byte units of 16 + 40 = 56 bytes each, 112 in all, leaving too
    // little for a third until room is made.
    send_ring_s ring;
    ASSERT_EQ(send_ring_init(&ring, 128), 0);
    uint32_t free_space, available;
    std::vector<uint8_t> a(40, 'a'), b(40, 'b'), c(40, 'c');
    ASSERT_EQ(send_ring_put(&ring, header(40).data(), a.data(), 40, nullptr, 0, &free_space), 0);
    ASSERT_EQ(send_ring_put(&ring, header(40).data(), b.data(), 40, nullptr, 0, &free_space), 0);
    send_ring_unit_s sending;
    ASSERT_EQ(send_ring_peek(&ring, &sending, &available), SEND_RING_UNIT);
    // The reset comes while unit a is peeked and not yet consumed.
    send_ring_reset(&ring);
    ASSERT_EQ(send_ring_put(&ring, header(40).data(), c.data(), 40, nullptr, 0, &free_space), 0);
    EXPECT_EQ(body_of(sending), a) << "the unit being sent was not overwritten";
    send_ring_unit_s other;
    // While a peeked unit is not consumed, a second peek returns BUSY instead of handing out
    // another unit.
    EXPECT_EQ(send_ring_peek(&ring, &other, &available), SEND_RING_BUSY) << "one sender at a time";
    send_ring_consume(&ring, &sending);
    ASSERT_EQ(send_ring_peek(&ring, &other, &available), SEND_RING_UNIT);
    EXPECT_EQ(body_of(other), c) << "the unit queued before the reset was dropped";
    send_ring_consume(&ring, &other);
    EXPECT_EQ(send_ring_peek(&ring, &other, &available), SEND_RING_EMPTY);
    send_ring_free(&ring);
}

// A unit that went out in part stays at the head and continues where it stopped.
TEST(ZeplSendRing, PartlySentUnitContinuesWhereItStopped)
{
    send_ring_s ring;
    ASSERT_EQ(send_ring_init(&ring, 256), 0);
    uint32_t free_space, available;
    std::vector<uint8_t> a(40, 'a');
    ASSERT_EQ(send_ring_put(&ring, header(40).data(), a.data(), 40, nullptr, 0, &free_space), 0);
    send_ring_unit_s u;
    ASSERT_EQ(send_ring_peek(&ring, &u, &available), SEND_RING_UNIT);
    EXPECT_EQ(u.sent, 0u);
    // Releasing 20 of the unit's 56 wire bytes returns false because the unit is not finished, and
    // the 20 bytes are still recorded as sent.
    EXPECT_FALSE(send_ring_release(&ring, &u, 20)) << "a send that timed out does not count as sent";
    send_ring_reset(&ring);
    ASSERT_EQ(send_ring_peek(&ring, &u, &available), SEND_RING_UNIT) << "a reset keeps a half-sent unit";
    EXPECT_EQ(u.sent, 20u);
    EXPECT_EQ(body_of(u), a);
    // send_ring_unit_wire_len gives the unit's whole length on the wire; releasing that much
    // finishes the unit and leaves the ring idle.
    EXPECT_TRUE(send_ring_release(&ring, &u, send_ring_unit_wire_len(&u)));
    EXPECT_TRUE(send_ring_idle(&ring));
    send_ring_free(&ring);
}

TEST(ZeplSendRing, CorruptedHeaderDropsWhatIsQueued)
{
    send_ring_s ring;
    ASSERT_EQ(send_ring_init(&ring, 128), 0);
    uint32_t free_space, available;
    auto bad = header(8);
    // Zeroing the first byte spoils the link magic at the start of the header.
    bad[0] = 0;
    uint8_t body[8] = {};
    send_ring_put(&ring, bad.data(), body, 8, nullptr, 0, &free_space);
    send_ring_unit_s u;
    // The first peek reports TOO_SHORT and drops what is queued, so write is back at 0 and the
    // next peek finds the ring empty.
    EXPECT_EQ(send_ring_peek(&ring, &u, &available), SEND_RING_TOO_SHORT);
    EXPECT_EQ(ring.write, 0u);
    EXPECT_EQ(send_ring_peek(&ring, &u, &available), SEND_RING_EMPTY);
    send_ring_free(&ring);
}

} // namespace
