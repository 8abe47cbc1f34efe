// Protocol message (40-byte header + payload): encoding and validity checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace camsim {

constexpr uint16_t kMessageFlag = 0xFFE8;
constexpr size_t kHeaderSize = 40;
constexpr uint16_t kResultOk = 100;

// Message codes camsim knows on the LAN side.
namespace code {
constexpr uint16_t kLanSearch = 0x2000;
constexpr uint16_t kLanSearchAnswer = 0x2100;
constexpr uint16_t kLanSetNetwork = 0x2200;
constexpr uint16_t kSetSystem = 0x3480;
constexpr uint16_t kSetVideoOsd = 0x3487;
constexpr uint16_t kFactoryTestMode = 0x4CFE;
} // namespace code

struct MessageHeader {
    uint16_t flag = kMessageFlag;
    uint8_t version = 1;
    uint16_t code = 0;
    uint16_t result = 0;
    uint32_t param = 0;
    uint64_t token = 0;
    int32_t length = 0;
};

enum class MessageStatus {
    Ok,
    TooShort,   // fewer than 40 bytes
    BadFlag,    // flag is not 0xFFE8
    BadLength,  // 40 + length differs from the received size
};

struct DecodedMessage {
    MessageStatus status = MessageStatus::TooShort;
    bool header_read = false; // the 40 header bytes were present
    MessageHeader header;
    const uint8_t* payload = nullptr; // points into the caller's buffer
    size_t payload_size = 0;
};

// Appends the 40-byte header of a message whose payload the caller appends
// next; header.length is overwritten with payload_size.
void append_message_header(std::vector<uint8_t>& out, MessageHeader header, size_t payload_size);

// Builds a message; header.length is overwritten with the payload size.
std::vector<uint8_t> encode_message(MessageHeader header, const uint8_t* payload,
                                    size_t payload_size);

// Checks and splits a received message without copying the payload. The
// tests run in the same order as the PC side applies them.
DecodedMessage decode_message(const uint8_t* data, size_t size);

const char* message_status_name(MessageStatus status);

} // namespace camsim
