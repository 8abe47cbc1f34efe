// Link header and login record encoding.
#include "link_wire.h"

#include "byte_io.h"

namespace camsim {

namespace {

constexpr size_t kLinkReserved = 3;
constexpr size_t kRecordReserved = 3;
constexpr size_t kChallengeField = 32;
constexpr size_t kCameraProofField = 28;
constexpr size_t kUserField = 32;
constexpr size_t kPasswordProofField = 16;
constexpr size_t kLoginKeyField = 12;

} // namespace

// Layout: magic 4, version 1, 3 reserved zeros, code 2, value 2, body length 4, which makes 16
// bytes, kLinkHeaderSize.
void append_link_header(std::vector<uint8_t>& out, uint16_t code, uint16_t value,
                        uint32_t body_length)
{
    ByteWriter w(out);
    w.u32(kLinkMagic);
    w.u8(1); // version
    w.zeros(kLinkReserved);
    w.u16(code);
    w.u16(value);
    w.u32(body_length);
}

// Magic and version are returned as read and not checked here, so the caller must compare them.
LinkHeader decode_link_header(const uint8_t* data)
{
    ByteReader r(data, kLinkHeaderSize);
    LinkHeader h;
    h.magic = r.u32();
    h.version = r.u8();
    r.skip(kLinkReserved);
    h.code = r.u16();
    h.value = r.u16();
    h.body_length = r.u32();
    return h;
}

// 1 + 3 + 32 + 28 = 64 bytes, kAuthInfoSize; each text is written into its fixed-width field.
void append_auth_info(std::vector<uint8_t>& out, const AuthInfo& info)
{
    ByteWriter w(out);
    w.u8(info.auth_type);
    w.zeros(kRecordReserved);
    w.text(info.challenge, kChallengeField);
    w.text(info.camera_proof, kCameraProofField);
}

// 1 + 3 + 32 + 16 + 12 = 64 bytes, kLoginRecordSize; fields are read in wire order, and r.ok()
// gives the single verdict once all have been read.
bool decode_login_record(const uint8_t* data, size_t size, LoginRecord& out)
{
    ByteReader r(data, size);
    out.auth_type = r.u8();
    r.skip(kRecordReserved);
    out.user = r.text(kUserField);
    out.password_proof = r.text(kPasswordProofField);
    out.login_key = r.text(kLoginKeyField);
    return r.ok();
}

} // namespace camsim
