// How a camera misbehaves on the LAN on purpose: answering by broadcast, and
// forging answers to LAN requests that are not (only) its own.
#pragma once

#include "json_fields.h"

#include <cstdint>
#include <optional>

namespace camsim {

// A forged answer, sent at once to every LAN request that carries a token,
// whether or not the request is meant for this camera.
struct LanForge {
    std::optional<uint16_t> code; // none: the request's own code
    uint16_t result = 100;
    bool other_path = false; // true: sent to the PC socket of the other path
};

struct LanFaults {
    // Answers go to 255.255.255.255 and the PC's port instead of the PC's address.
    bool answer_broadcast = false;
    std::optional<LanForge> forge;
};

// Reads the LAN fault keys of one camera object (the caller has checked the
// key names); throws ScenarioError naming the camera and the key.
void parse_lan_faults(const JsonFields& f, LanFaults& faults);

} // namespace camsim
