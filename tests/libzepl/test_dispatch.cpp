// The dispatcher of data units received on a connection, fed directly: each message class
// reaches its callback, frames with inconsistent lengths reach none, answers go by token.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "log_capture.h"
#include "wire.h"
#include "zepl_msg.h"
#include "zepl_pending.h"
#include "zepl_sdk.h"
#include "zepl_sdk_state.h"

namespace {

// Counters and last values from the callbacks. It is global because the callbacks are plain
// functions, and SetUp resets it. value is shared by the disk and event callbacks, so it holds
// whichever came last.
struct Seen {
    int video = 0, audio = 0, encode = 0, notify = 0, disk = 0, event = 0;
    wqp_video_frame_s last_video = {};
    std::vector<uint8_t> video_data;
    wqp_audio_frame_s last_audio = {};
    std::string encode_text;
    int value = 0;
} g_seen;

void on_connect(ZEPL_HANDLE, int, uint64_t) {}
// 77 is the context that dispatch passes, so this checks that the dispatcher forwards it. The
// bytes are copied so that they can be compared after the call returns.
void on_video(ZEPL_HANDLE, const wqp_video_frame_s *f, uint64_t ctx)
{
    EXPECT_EQ(ctx, 77u);
    g_seen.video++;
    g_seen.last_video = *f;
    g_seen.video_data.assign(f->data, f->data + f->length);
}
void on_audio(ZEPL_HANDLE, const wqp_audio_frame_s *f, uint64_t)
{
    g_seen.audio++;
    g_seen.last_audio = *f;
}
void on_encode(ZEPL_HANDLE, const char *text, int length, uint64_t)
{
    g_seen.encode++;
    g_seen.encode_text.assign(text, (size_t)length);
}
void on_notify(ZEPL_HANDLE, const uint8_t *, int, uint64_t) { g_seen.notify++; }
void on_disk(ZEPL_HANDLE, int value, uint64_t)
{
    g_seen.disk++;
    g_seen.value = value;
}
void on_event(ZEPL_HANDLE, int value, uint64_t)
{
    g_seen.event++;
    g_seen.value = value;
}

// A 40-byte message header, then the payload, then one spare byte. dispatch passes the size
// without that byte.
std::vector<uint8_t> unit(uint16_t code, const std::vector<uint8_t> &payload, uint64_t token = 0, uint32_t param = 0)
{
    std::vector<uint8_t> m(40 + payload.size() + 1);
    zepl_msg_build(m.data(), m.size(), code, param, token, payload.data(), (int)payload.size());
    return m; // one spare byte, as the receive buffer has for its terminating zero
}

// Frame layout: offset 0 is the header length, offsets 4 to 15 are six 16-bit little-endian values
// 1 to 6, offset 16 is the data length, offset 20 is a 32-bit value, and offsets 24 to 31 hold
// bytes 0x10 to 0x17. After these come actual_data bytes of 0xAB. A frame is consistent when the
// header length is 32 and the data length equals actual_data.
std::vector<uint8_t> frame_payload(uint32_t header_length, uint32_t data_length, size_t actual_data)
{
    std::vector<uint8_t> p(32 + actual_data, 0xAB);
    auto put32 = [&](size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[off + i] = (uint8_t)(v >> (8 * i));
    };
    put32(0, header_length);
    for (int i = 0; i < 6; ++i) {
        p[4 + 2 * i] = (uint8_t)(i + 1);
        p[5 + 2 * i] = 0;
    }
    put32(16, data_length);
    put32(20, 0x01020304);
    for (int i = 0; i < 8; ++i)
        p[24 + i] = (uint8_t)(0x10 + i);
    return p;
}

class ZeplDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = Seen();
        ASSERT_EQ(ZEPL_Init(nullptr, 4, 0, 30, on_connect, on_video, on_audio, on_encode, on_notify, on_disk,
                            on_event),
                  ZEPL_OK);
    }
    void TearDown() override { ZEPL_Release(); }
    // Returns the class the dispatcher reports, the high byte of the code, such as 0x10 for
    // 0x1000, or 0xFF for an unreadable unit.
    int dispatch(std::vector<uint8_t> m)
    {
        return _func_recv_data_callback(handle_, m.data(), (int)m.size() - 1, 77);
    }
    // The test never dereferences this fake handle. The dispatcher uses it as the connection
    // identity when it matches answers.
    void *handle_ = reinterpret_cast<void *>(uintptr_t{0x1234});
};

TEST_F(ZeplDispatch, MediaFramesWithConsistentLengthsReachTheirCallbacks)
{
    // The eight bytes 0x10 to 0x17 read little-endian give attr64 0x1716151413121110.
    EXPECT_EQ(dispatch(unit(0x1000, frame_payload(32, 5, 5))), 0x10);
    ASSERT_EQ(g_seen.video, 1);
    EXPECT_EQ(g_seen.last_video.length, 5u);
    EXPECT_EQ(g_seen.video_data, std::vector<uint8_t>(5, 0xAB));
    EXPECT_EQ(g_seen.last_video.attr16[0], 1);
    EXPECT_EQ(g_seen.last_video.attr16[5], 6);
    EXPECT_EQ(g_seen.last_video.attr32, 0x01020304u);
    EXPECT_EQ(g_seen.last_video.attr64, 0x1716151413121110ull);

    // All three are rejected: the first declares 6 data bytes but carries 5, the second declares a
    // 33-byte header, and the third has no frame header at all.
    dispatch(unit(0x1000, frame_payload(32, 6, 5))); // says 6, carries 5
    dispatch(unit(0x1000, frame_payload(33, 5, 5)));
    dispatch(unit(0x1000, {}));
    EXPECT_EQ(g_seen.video, 1) << "inconsistent frames reach no callback";

    EXPECT_EQ(dispatch(unit(0x1103, frame_payload(32, 320, 320))), 0x11);
    EXPECT_EQ(g_seen.audio, 1);
    EXPECT_EQ(g_seen.last_audio.length, 320u);
}

TEST_F(ZeplDispatch, ReportsNotificationsAndEvents)
{
    EXPECT_EQ(dispatch(unit(0x1200, {'{', '}'})), 0x12);
    // The empty report is still delivered, so encode_text ends up as "".
    EXPECT_EQ(dispatch(unit(0x1200, {})), 0x12);
    EXPECT_EQ(g_seen.encode, 2) << "the encoder report is handed over also when empty";
    EXPECT_EQ(g_seen.encode_text, "");

    dispatch(unit(0x4201, {}));
    EXPECT_EQ(g_seen.notify, 0) << "empty notifications are not handed over";
    dispatch(unit(0x4201, {1, 2}));
    EXPECT_EQ(g_seen.notify, 1);

    // For disk and event units, the message param, 42 here, is the value passed to the callback.
    dispatch(unit(0x3982, {}, 0, 42));
    EXPECT_EQ(g_seen.disk, 1);
    EXPECT_EQ(g_seen.value, 42);
    dispatch(unit(0x4E80, {}, 0, 7));
    EXPECT_EQ(g_seen.event, 1);
    EXPECT_EQ(g_seen.value, 7);
}

TEST_F(ZeplDispatch, AnswersGoToTheirRequestByToken)
{
    LogCapture cap;
    // Binds the request to this connection and code 0x3983, and the request gets its own token.
    zepl_pending_req_s *req = zepl_pending_create_bound((uint64_t)(uintptr_t)handle_, 0x3983);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(dispatch(unit(0x3983, {'o', 'k'}, zepl_pending_token(req), 9)), 0x39) << "0x3983 is an answer";
    // A zero timeout succeeds because dispatch stored the answer before returning.
    ASSERT_TRUE(zepl_pending_wait(req, 0));
    EXPECT_EQ(req->header.code, 0x3983);
    EXPECT_EQ(req->header.param, 9u);
    EXPECT_STREQ(reinterpret_cast<char *>(req->payload), "ok") << "stored with a terminating zero";
    zepl_pending_free(req);

    // Token 0xDEAD belongs to no request. The log prints it in lowercase hex.
    dispatch(unit(0x4E81, {}, 0xDEAD));
    EXPECT_TRUE(cap.contains("found no userdata 0xdead"));
    EXPECT_EQ(g_seen.event, 0) << "only 0x4E80 is an event";
}

// An answer counts only on the connection its request went out on and with the request's
// code; a forged one with the right token from elsewhere is only logged.
struct ForgeCase {
    const char *name;
    uintptr_t from; // the connection the answer arrives on
    uint16_t code;
    bool taken;
};

class ZeplAnswerMatch : public ZeplDispatch, public ::testing::WithParamInterface<ForgeCase> {};

TEST_P(ZeplAnswerMatch, OnlyTheRequestsConnectionAndCode)
{
    const ForgeCase &c = GetParam();
    LogCapture cap;
    zepl_pending_req_s *req = zepl_pending_create_bound((uint64_t)(uintptr_t)handle_, 0x3A80);
    ASSERT_NE(req, nullptr);
    std::vector<uint8_t> m = unit(c.code, {}, zepl_pending_token(req));
    // Called directly rather than through dispatch, because the arriving connection varies per
    // case.
    _func_recv_data_callback(reinterpret_cast<void *>(c.from), m.data(), (int)m.size() - 1, 77);
    EXPECT_EQ(zepl_pending_wait(req, 0), c.taken);
    // A rejected answer is logged exactly like one whose token matches no request.
    EXPECT_EQ(cap.contains("found no userdata"), !c.taken);
    zepl_pending_free(req);
}

INSTANTIATE_TEST_SUITE_P(Table, ZeplAnswerMatch,
                         ::testing::Values(ForgeCase{"SameConnectionSameCode", 0x1234, 0x3A80, true},
                                           ForgeCase{"OtherConnection", 0x5678, 0x3A80, false},
                                           ForgeCase{"OtherCode", 0x1234, 0x3A81, false}),
                         [](const ::testing::TestParamInfo<ForgeCase> &i) { return std::string(i.param.name); });

// Tokens cannot be guessed from the ones seen before: not a counter, and spread over all
// 64 bits.
TEST_F(ZeplDispatch, TokensAreUnpredictable)
{
    std::vector<zepl_pending_req_s *> reqs;
    uint64_t high_bits = 0;
    for (int i = 0; i < 16; ++i) {
        reqs.push_back(zepl_pending_create());
        high_bits |= zepl_pending_token(reqs.back()) >> 32;
    }
    int steps_of_one = 0;
    for (size_t i = 1; i < reqs.size(); ++i)
        steps_of_one += zepl_pending_token(reqs[i]) - zepl_pending_token(reqs[i - 1]) == 1;
    EXPECT_EQ(steps_of_one, 0);
    // If any of the 16 tokens has a nonzero upper half, the OR is nonzero, which rules out tokens
    // confined to 32 bits.
    EXPECT_NE(high_bits, 0u);
    for (auto *r : reqs)
        zepl_pending_free(r);
}

TEST_F(ZeplDispatch, UnknownAndIgnoredClasses)
{
    LogCapture cap;
    EXPECT_EQ(dispatch(unit(0x2F00, {})), 0x2F);
    EXPECT_TRUE(cap.contains("unknown msg 0x2f00"));
    cap.clear();
    EXPECT_EQ(dispatch(unit(0x1400, {})), 0x14);
    EXPECT_TRUE(cap.lines().empty()) << "class 0x14 is ignored silently";
    std::vector<uint8_t> bad = unit(0x3480, {});
    bad[0] = 0;
    // With its first header byte zeroed, the unit cannot be read, and the dispatcher returns 0xFF
    // instead of a class.
    EXPECT_EQ(dispatch(bad), 0xFF);
}

} // namespace
