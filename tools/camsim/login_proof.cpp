// Login proof computed with OpenSSL's MD5, independently of the PC's own
// digest code, so a disagreement between the two shows up in the tests.
#include "login_proof.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>

namespace camsim {

namespace {

using Digest = std::array<uint8_t, 16>;
// Each of the eight proof letters is built from two consecutive digest bytes, so eight letters use
// all sixteen bytes of the MD5 digest.
constexpr int kProofLength = 8;
// There are 10 digits, 26 capitals and 26 small letters, matching the three ranges of
// proof_letter.
constexpr int kAlphabetSize = 62;

struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

// Incremental MD5; OpenSSL 3 deprecates the MD5_* calls, so go through EVP.
class Md5 {
public:
    // One Md5 object covers one digest run, and finish ends it. md5_of therefore builds a fresh
    // object on each call.
    Md5() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr); }
    Md5& add(const void* data, size_t size)
    {
        EVP_DigestUpdate(ctx_.get(), data, size);
        return *this;
    }
    Md5& add(const std::string& s) { return add(s.data(), s.size()); }
    Md5& add(const Digest& d) { return add(d.data(), d.size()); }
    Digest finish()
    {
        Digest d{};
        unsigned int len = 0;
        // The length output is not used, because an MD5 digest always fills the 16-byte Digest.
        EVP_DigestFinal_ex(ctx_.get(), d.data(), &len);
        return d;
    }

private:
    MdCtx ctx_;
};

Digest md5_of(const std::string& s) { return Md5().add(s).finish(); }

char proof_letter(unsigned v)
{
    if (v < 10)
        return static_cast<char>('0' + v);
    if (v < 36)
        return static_cast<char>('A' + (v - 10));
    return static_cast<char>('a' + (v - 36));
}

} // namespace

// The outer digest hashes the text's own digest between fixed labels. With a key, it also hashes
// the key's digest and the digest of the version written in lower-case hex (2 gives "2", 10 gives
// "a"). Without a key, the version has no effect.
std::string login_proof(const std::string& text, const std::string* key, int version)
{
    if (text.empty())
        return {};
    Md5 outer;
    outer.add("BEGIN", 5).add("pwd:", 4).add(md5_of(text));
    if (key) {
        const Digest key_digest = key->empty() ? Digest{} : md5_of(*key);
        char ver[16];
        std::snprintf(ver, sizeof ver, "%x", static_cast<unsigned>(version));
        outer.add("key:", 4).add(key_digest).add("ver:", 4).add(md5_of(ver));
    }
    const Digest d = outer.add("END", 3).finish();

    std::string proof(kProofLength, '0');
    for (int i = 0; i < kProofLength; ++i) {
        // Two bytes add up to 0..510, and the sum is reduced modulo 62. Example: bytes 48 and 65
        // give 113, 113 % 62 = 51, and proof_letter(51) gives 'a' + 15 = 'p'.
        const unsigned sum = static_cast<unsigned>(d[2 * i]) + d[2 * i + 1];
        proof[i] = proof_letter(sum % kAlphabetSize);
    }
    return proof;
}

// The port is zero-padded to at least eight digits: 5000 becomes "00005000".
std::string port_text(unsigned port)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08u", port);
    return buf;
}

} // namespace camsim
