// A camera that breaks the TCP framing on purpose, once, on its first logged-in
// connection: a pause inside a unit, garbage bytes, a body over the client's buffer, or
// a unit with a link code the client does not know. After it the camera goes on as usual.
#pragma once

#include "json_fields.h"

#include <cstdint>
#include <optional>

namespace camsim {

struct TcpMisbehaviour {
    enum class Kind { PauseInUnit, Garbage, OversizeBody, UnknownLink };
    Kind kind = Kind::Garbage;
    int64_t after_ms = 200;  // after login
    int64_t pause_ms = 0;    // PauseInUnit
    uint32_t bytes = 0;      // Garbage: byte count; OversizeBody, UnknownLink: body length
    uint16_t link_code = 0;  // UnknownLink
    uint32_t then_event = 0; // non-zero: a 0x4E80 unit with this param follows at once
};

// Reads the "tcp_misbehave" key of one camera object, when present; throws ScenarioError
// naming the camera and the key.
std::optional<TcpMisbehaviour> parse_tcp_misbehaviour(const JsonFields& camera);

} // namespace camsim
