// Protocol message encoding and validity checks.
#include "wire.h"

#include "byte_io.h"

namespace camsim {

namespace {

// Header layout: flag 2, version 1, 13 reserved, code 2, result 2, param 4, token 8, 4 reserved,
// length 4, which adds up to kHeaderSize (40).
constexpr size_t kReservedAfterVersion = 13;
constexpr size_t kReservedAfterToken = 4;

} // namespace

void append_message_header(std::vector<uint8_t>& out, MessageHeader header, size_t payload_size)
{
    ByteWriter w(out);
    w.u16(header.flag);
    w.u8(header.version);
    w.zeros(kReservedAfterVersion);
    w.u16(header.code);
    w.u16(header.result);
    w.u32(header.param);
    w.u64(header.token);
    w.zeros(kReservedAfterToken);
    // The payload size is written here; header.length is never used.
    w.i32(static_cast<int32_t>(payload_size));
}

std::vector<uint8_t> encode_message(MessageHeader header, const uint8_t* payload,
                                    size_t payload_size)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + payload_size);
    append_message_header(out, header, payload_size);
    ByteWriter(out).bytes(payload, payload_size);
    return out;
}

DecodedMessage decode_message(const uint8_t* data, size_t size)
{
    DecodedMessage m;
    // Checking the size first means the reader never has to read past the 40 header bytes.
    if (size < kHeaderSize) {
        m.status = MessageStatus::TooShort;
        return m;
    }
    ByteReader r(data, size);
    m.header.flag = r.u16();
    m.header.version = r.u8();
    r.skip(kReservedAfterVersion);
    m.header.code = r.u16();
    m.header.result = r.u16();
    m.header.param = r.u32();
    m.header.token = r.u64();
    r.skip(kReservedAfterToken);
    m.header.length = r.i32();
    m.header_read = r.ok();

    // The flag is tested before the length, so a message with both wrong reports BadFlag.
    if (m.header.flag != kMessageFlag) {
        m.status = MessageStatus::BadFlag;
        return m;
    }
    // Compare in 64 bits so a negative or huge length can never match.
    const int64_t expected = static_cast<int64_t>(kHeaderSize) + m.header.length;
    // For example, 52 bytes received with length 12 passes; length -40 gives 0 and fails.
    if (expected != static_cast<int64_t>(size)) {
        m.status = MessageStatus::BadLength;
        return m;
    }
    m.status = MessageStatus::Ok;
    // The payload is not copied, so it is valid only while the caller's buffer lives.
    m.payload = data + kHeaderSize;
    m.payload_size = size - kHeaderSize;
    return m;
}

const char* message_status_name(MessageStatus status)
{
    switch (status) {
    case MessageStatus::Ok: return "ok";
    case MessageStatus::TooShort: return "short";
    case MessageStatus::BadFlag: return "flag";
    case MessageStatus::BadLength: return "length";
    }
    // Reached only for a value that matches none of the enumerators.
    return "unknown";
}

} // namespace camsim
