// The TCP framing: the 16-byte link header that starts every unit on a
// camera connection, and the two login records carried in link bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

constexpr uint32_t kLinkMagic = 0xF1F2F3F4;
constexpr size_t kLinkHeaderSize = 16;
constexpr size_t kAuthInfoSize = 64;
constexpr size_t kLoginRecordSize = 64;

namespace link {
constexpr uint16_t kConnect = 0x1001;
constexpr uint16_t kDisconnect = 0x1002;
constexpr uint16_t kKeepalive = 0x1003;
constexpr uint16_t kData = 0x1004;
constexpr uint16_t kMediaControl = 0x1005;
constexpr uint16_t kAuthInfo = 0x1006;
} // namespace link

// Connect results, the link value of the camera's 0x1001 answer.
namespace connect_result {
constexpr uint16_t kAccepted = 0;
constexpr uint16_t kBadCredentials = 0xE002;
constexpr uint16_t kTooManyConnections = 0xE003;
constexpr uint16_t kNoChannel = 0xE004;
} // namespace connect_result

struct LinkHeader {
    uint32_t magic = kLinkMagic;
    uint8_t version = 1;
    uint16_t code = 0;
    uint16_t value = 0;
    uint32_t body_length = 0;
};

// Appends a link header to a connection's output.
void append_link_header(std::vector<uint8_t>& out, uint16_t code, uint16_t value,
                        uint32_t body_length);
// Reads a link header; `data` must hold kLinkHeaderSize bytes.
LinkHeader decode_link_header(const uint8_t* data);

// The camera's challenge (body of 0x1006).
struct AuthInfo {
    uint8_t auth_type = 2;
    std::string challenge;    // at most 31 characters go out
    std::string camera_proof; // at most 27 characters go out
};
void append_auth_info(std::vector<uint8_t>& out, const AuthInfo& info);

// The PC's login record (start of the 0x1001 request body).
struct LoginRecord {
    uint8_t auth_type = 0;
    std::string user;
    std::string password_proof;
    std::string login_key;
};
// False when fewer than kLoginRecordSize bytes are given.
bool decode_login_record(const uint8_t* data, size_t size, LoginRecord& out);

} // namespace camsim
