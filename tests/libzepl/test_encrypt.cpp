// The login proof and its MD5, checked against OpenSSL's MD5 and a second, straightforward
// reading of the proof rules written here.
#include <gtest/gtest.h>

#include <cstring>
#include <openssl/evp.h>
#include <string>

#include "log_capture.h"
#include "md5.h"
#include "utl_encrypt.h"

namespace {

// Digest helper over OpenSSL's one-shot EVP_Digest, used as the independent reference. The out
// buffer must hold 16 bytes, and len passes that capacity in. The call's return value is ignored.
void MD5(const unsigned char *data, size_t n, unsigned char *out)
{
    unsigned int len = 16;
    EVP_Digest(data, n, out, &len, EVP_md5(), nullptr);
}

// Lowercase hex, two characters per byte, high nibble first, so the byte 0x4e becomes "4e". The
// result is empty when n is zero.
std::string hex(const uint8_t *d, size_t n)
{
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

// Runs md5_digest over each listed input, including the empty string, and compares its hex form
// with the known digest. The input is printed on failure.
TEST(ZeplMd5, Rfc1321TestSuite)
{
    const std::pair<const char *, const char *> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto &c : suite) {
        uint8_t d[16];
        md5_digest(c.first, strlen(c.first), d);
        EXPECT_EQ(hex(d, 16), c.second) << '"' << c.first << '"';
    }
}

// The 1000 bytes follow a fixed pattern, i*31+7 truncated to char, so every run hashes the same
// data. Each split feeds md5_update twice, and the result must equal OpenSSL's one-shot digest of
// the whole buffer.
TEST(ZeplMd5, PiecewiseEqualsWholeAcrossBlockBoundaries)
{
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char)(i * 31 + 7);
    // The splits sit just before, at and after the 56- and 64-byte marks of the 64-byte block,
    // plus a one-byte head and a one-byte tail. Buffering across a block edge is therefore
    // exercised.
    for (size_t split : {1u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
        md5_ctx_s ctx;
        md5_init(&ctx);
        md5_update(&ctx, data.data(), split);
        md5_update(&ctx, data.data() + split, data.size() - split);
        uint8_t ours[16], ref[16];
        md5_final(&ctx, ours);
        MD5(reinterpret_cast<const unsigned char *>(data.data()), data.size(), ref);
        EXPECT_EQ(hex(ours, 16), hex(ref, 16)) << "split at " << split;
    }
}

// The proof rules once more, over OpenSSL's MD5.
std::string reference_proof(const std::string &text, const char *key, int version)
{
    // Returns the raw 16-byte digest as a std::string. It may contain zero bytes, so later
    // concatenation relies on std::string lengths rather than C strings.
    auto md5 = [](const std::string &s) {
        std::string d(16, '\0');
        MD5(reinterpret_cast<const unsigned char *>(s.data()), s.size(), reinterpret_cast<unsigned char *>(&d[0]));
        return d;
    };
    // The feed is "BEGIN", then "pwd:" and the raw digest of the text. With a key, "key:" and its
    // digest follow, then "ver:" and the digest of the version's hex text. "END" closes the feed.
    std::string feed = "BEGIN" + std::string("pwd:") + md5(text);
    if (key) {
        char ver[16];
        // The version is written as lowercase hex without leading zeros, so 255 gives "ff" and
        // 0x1234567 gives "1234567".
        snprintf(ver, sizeof ver, "%x", (unsigned)version);
        // An empty but non-null key contributes sixteen zero bytes rather than the digest of an
        // empty string.
        std::string d2 = *key ? md5(key) : std::string(16, '\0');
        feed += "key:" + d2 + "ver:" + md5(ver);
    }
    feed += "END";
    std::string d = md5(feed);
    std::string out;
    // Each of the eight characters comes from a pair of adjacent digest bytes summed modulo 62.
    // Values 0-9 become digits, 10-35 become A-Z and 36-61 become a-z. For example, 0x30+0x20=80,
    // and 80%62=18 gives 'I'.
    for (int i = 0; i < 8; ++i) {
        int v = ((uint8_t)d[2 * i] + (uint8_t)d[2 * i + 1]) % 62;
        out += (char)(v < 10 ? '0' + v : v < 36 ? 'A' + v - 10 : 'a' + v - 36);
    }
    return out;
}

// A null key means the proof has no key or version section. An empty key still adds both sections.
struct ProofCase {
    const char *text;
    const char *key;
    int version;
};

class ZeplProof : public ::testing::TestWithParam<ProofCase> {};

// The 16-byte output is larger than needed. The proof must return 0, equal the reference and be
// exactly eight characters long.
TEST_P(ZeplProof, MatchesTheRules)
{
    const auto &c = GetParam();
    char out[16];
    ASSERT_EQ(utl_encrypt_pwd(c.text, c.key, c.version, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), reference_proof(c.text, c.key, c.version));
    EXPECT_EQ(strlen(out), 8u);
}

// The cases cover a null key at two versions, a real key, an empty key, and versions whose hex
// text has two and seven digits.
INSTANTIATE_TEST_SUITE_P(Table, ZeplProof,
                         ::testing::Values(ProofCase{"583920", nullptr, 1}, ProofCase{"583920", nullptr, 2},
                                           ProofCase{"583920", "Ab3dEf7h", 2}, ProofCase{"00051234", nullptr, 1},
                                           ProofCase{"challenge-1", "proof", 2}, ProofCase{"pw", "", 2},
                                           ProofCase{"pw", "k", 255}, ProofCase{"pw", "k", 0x1234567}));

TEST(ZeplProofRules, KeyVersionAndChallengeChangeTheProof)
{
    char type1[16], type2[16], other[16], v255[16], vff[16];
    utl_encrypt_pwd("583920", nullptr, 1, type1, sizeof type1);
    utl_encrypt_pwd("583920", "KEY12345", 2, type2, sizeof type2);
    utl_encrypt_pwd("583920", "KEY99999", 2, other, sizeof other);
    EXPECT_STRNE(type1, type2);
    EXPECT_STRNE(type2, other);
    char no_key_v2[16];
    utl_encrypt_pwd("583920", nullptr, 2, no_key_v2, sizeof no_key_v2);
    // With a null key the version never enters the feed, so versions 1 and 2 give the same proof.
    EXPECT_STREQ(type1, no_key_v2) << "without a key the version has no effect";
    utl_encrypt_pwd("x", "k", 255, v255, sizeof v255);
    EXPECT_EQ(std::string(v255), reference_proof("x", "k", 255));
    utl_encrypt_pwd("x", "k", 0xff, vff, sizeof vff);
    // 255 and 0xff are the same int, so the two calls must agree.
    EXPECT_STREQ(v255, vff);
}

TEST(ZeplProofRules, RefusedInputsLeaveTheOutputZero)
{
    LogCapture cap;
    char out[12];
    // Filling with 'x' first makes any byte the refused call leaves untouched show up in the loop
    // below.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(utl_encrypt_pwd("", "cam", 2, out, sizeof out), -1);
    EXPECT_TRUE(cap.contains("invalid password "));
    for (char ch : out)
        EXPECT_EQ(ch, 0);
    EXPECT_EQ(utl_encrypt_pwd(nullptr, nullptr, 1, out, sizeof out), -1);
    EXPECT_TRUE(cap.contains("invalid password null"));
    // A null output with size zero is refused and logs "invalid output".
    EXPECT_EQ(utl_encrypt_pwd("pw", nullptr, 1, nullptr, 0), -1);
    EXPECT_TRUE(cap.contains("invalid output"));

    memset(out, 'x', sizeof out);
    // With a 12-byte buffer the proof takes eight bytes, and every byte after it up to the end is
    // zero, not just a single terminator.
    ASSERT_EQ(utl_encrypt_pwd("pw", nullptr, 1, out, 12), 0);
    EXPECT_EQ(strlen(out), 8u);
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(out[i], 0) << "12-byte field: eight characters and four zero bytes";
}

} // namespace
