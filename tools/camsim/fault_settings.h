// How a camera misbehaves on purpose: failing uploads and burns, a burn that
// stops short, going off the network, rebooting, a new version after an upgrade.
#pragma once

#include "json_fields.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace camsim {

// What the camera does with a request once a failure point is reached.
enum class FaultAction {
    None,
    Refuse, // answers with the failure point's result
    Close,  // closes this connection without answering
    Silent, // answers nothing more on this connection, keeps it open
    Vanish, // leaves the network for vanish_ms
};

const char* fault_action_name(FaultAction action);

struct FailPoint {
    uint32_t percent = 0;
    FaultAction action = FaultAction::Refuse;
    uint16_t result = 0; // sent with Refuse only
};

// What an upgrade or import session needs to know to fail on purpose.
struct TransferFaults {
    std::optional<FailPoint> upload;         // upgrade and import chunks
    std::optional<FailPoint> burn;           // burn progress polls
    std::optional<uint32_t> burn_stuck_at;   // the burn progress never passes this
};

struct FaultSettings {
    TransferFaults transfer;
    std::optional<int64_t> vanish_ms;          // none: away until camsim ends
    int64_t reboot_ms = 0;                     // 0: a reboot or reset changes nothing
    std::optional<std::string> version_after_upgrade;
    std::set<uint16_t> answer_twice;
};

// Reads the fault keys of one camera object (the caller has checked the key
// names); throws ScenarioError naming the camera and the key.
void parse_fault_settings(const JsonFields& f, FaultSettings& faults);

} // namespace camsim
