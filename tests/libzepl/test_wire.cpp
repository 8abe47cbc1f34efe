// Wire records: byte layouts on the wire, message building and the validity check.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "log_capture.h"
#include "wire.h"
#include "zepl_msg.h"

namespace {

TEST(ZeplWire, MessageHeaderBytesAreLittleEndianAtTheirOffsets)
{
    uint8_t payload[3] = {'a', 'b', 'c'};
    uint8_t msg[64];
    // The message is the 40-byte header plus the 3-byte payload, so 43 bytes.
    int n = zepl_msg_build(msg, sizeof msg, 0x3485, 0x01020304, 0x1122334455667788ull, payload, 3);
    ASSERT_EQ(n, 43);
    // Expected header bytes: flag 0xFFE8 at 0, the value 1 at 2, code at 16, param at 20, token at
    // 24 and payload length at 36, each little-endian.
    const uint8_t expect[40] = {0xE8, 0xFF, 1,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                0,    0,    0x85, 0x34, 0,    0,    0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55,
                                0x44, 0x33, 0x22, 0x11, 0,    0,    0,    0,    3,    0,    0,    0};
    EXPECT_EQ(0, memcmp(msg, expect, 40));
    EXPECT_EQ(0, memcmp(msg + 40, "abc", 3));

    wqp_msg_header_s h;
    ASSERT_TRUE(wqp_msg_header_decode(msg, (size_t)n, &h));
    EXPECT_EQ(h.code, 0x3485);
    EXPECT_EQ(h.param, 0x01020304u);
    EXPECT_EQ(h.token, 0x1122334455667788ull);
    EXPECT_EQ(h.length, 3);
    // 42 is one byte short of the 43 needed, so the build writes nothing and returns -1.
    EXPECT_EQ(zepl_msg_build(msg, 42, 0x3485, 0, 0, payload, 3), -1) << "too small a buffer is refused";
}

TEST(ZeplWire, LinkHeaderAndLoginRecordBytes)
{
    wqp_link_header_s link = {WQP_LINK_MAGIC, 1, {0, 0, 0}, WQP_LINK_DATA, 2, 45};
    uint8_t out[16];
    wqp_link_header_encode(&link, out);
    // 16 bytes: the magic at 0, the version byte at 4, the 16-bit type at 8, the 16-bit value 2 at
    // 10 and the 32-bit 45 at 12.
    const uint8_t expect[16] = {0xF4, 0xF3, 0xF2, 0xF1, 1, 0, 0, 0, 0x04, 0x10, 2, 0, 45, 0, 0, 0};
    EXPECT_EQ(0, memcmp(out, expect, 16));

    wqp_login_info_s login = {};
    login.auth_type = 2;
    strcpy(login.user_name, "admin");
    strcpy(login.password_proof, "AbCdEfGh");
    strcpy(login.login_key, "12345678");
    uint8_t rec[64];
    // Login record layout: auth type at 0, user name at 4, password proof at 36, login key at 52,
    // each with its terminating zero.
    wqp_login_info_encode(&login, rec);
    EXPECT_EQ(rec[0], 2);
    EXPECT_EQ(0, memcmp(rec + 4, "admin\0", 6));
    EXPECT_EQ(0, memcmp(rec + 36, "AbCdEfGh\0", 9));
    EXPECT_EQ(0, memcmp(rec + 52, "12345678\0", 9));
}

TEST(ZeplWire, AuthInfoTextsStayTerminatedWhateverThePeerSends)
{
    uint8_t raw[64];
    // Every text byte is 'z', so the peer sends no terminator. Decode must end the strings itself,
    // which gives lengths of 31 and 27.
    memset(raw, 'z', sizeof raw);
    raw[0] = 2;
    wqp_auth_info_s a;
    ASSERT_TRUE(wqp_auth_info_decode(raw, sizeof raw, &a));
    EXPECT_EQ(a.auth_type, 2);
    EXPECT_EQ(strlen(a.challenge), 31u);
    EXPECT_EQ(strlen(a.camera_proof), 27u);
    // A record one byte short of 64 is rejected as a whole.
    EXPECT_FALSE(wqp_auth_info_decode(raw, 63, &a));
}

struct ValidityCase {
    const char *name;
    std::vector<uint8_t> bytes;
    bool valid;
    const char *log;
};

// A 40-byte header with the flag little-endian at 0, the value 1 at 2 and a declared length at 36,
// followed by actual_payload zero bytes. The declared and the real payload sizes may differ on
// purpose.
std::vector<uint8_t> message(uint16_t flag, int32_t declared, size_t actual_payload)
{
    std::vector<uint8_t> m(40 + actual_payload, 0);
    m[0] = flag & 0xFF;
    m[1] = flag >> 8;
    m[2] = 1;
    memcpy(&m[36], &declared, 4);
    return m;
}

class ZeplMsgValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(ZeplMsgValidity, Check)
{
    // Gathers the log lines written during the check, so each case can require its own message, or
    // silence when it is valid.
    LogCapture cap;
    const auto &c = GetParam();
    EXPECT_EQ(_check_msg_valid(c.bytes.data(), (int)c.bytes.size()), c.valid);
    if (c.log) {
        EXPECT_TRUE(cap.contains(c.log)) << (cap.lines().empty() ? "no log" : cap.lines()[0]);
    } else {
        EXPECT_TRUE(cap.lines().empty());
    }
}

// The numbers in each log text are the header size, the declared length and the buffer size. For
// example, 10 declared with 5 present makes 40 + 10 = 50 against 45 bytes, and -40 makes 0 against
// 40, so both are refused. 39 bytes cannot hold a header at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ZeplMsgValidity,
    ::testing::Values(ValidityCase{"HeaderOnly", message(0xFFE8, 0, 0), true, nullptr},
                      ValidityCase{"WithPayload", message(0xFFE8, 5, 5), true, nullptr},
                      ValidityCase{"TooShort", std::vector<uint8_t>(39, 0), false, "invalid msg 0x"},
                      ValidityCase{"WrongFlag", message(0xFFE9, 0, 0), false, "invalid msg flag ffe9"},
                      ValidityCase{"LengthSaysTenGotFive", message(0xFFE8, 10, 5), false,
                                   "invalid msg length 40, 10, 45"},
                      ValidityCase{"LengthSaysLess", message(0xFFE8, 1, 5), false, "invalid msg length 40, 1, 45"},
                      ValidityCase{"NegativeLength", message(0xFFE8, -40, 0), false, "invalid msg length 40, -40, 40"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZeplMsg, AnswerWaitsPerCode)
{
    // Each code has its own answer timeout in milliseconds; LAN search gets 0.
    EXPECT_EQ(zepl_msg_wait_ms(WQP_MSG_LAN_SET_NET), 5000);
    EXPECT_EQ(zepl_msg_wait_ms(WQP_MSG_START_UPGRADE), 30000);
    EXPECT_EQ(zepl_msg_wait_ms(WQP_MSG_FINISH_UPLOAD_FILE), 30000);
    EXPECT_EQ(zepl_msg_wait_ms(WQP_MSG_FT_WIFI_SIGNAL), 10000);
    EXPECT_EQ(zepl_msg_wait_ms(WQP_MSG_LAN_SEARCH), 0);
    EXPECT_STREQ(zepl_result_name(108), "ZEPL_ERR_NO_RESPONSE");
    // A number with no known result name gives nullptr, not an empty string.
    EXPECT_EQ(zepl_result_name(105 + 1000), nullptr);
}

} // namespace
