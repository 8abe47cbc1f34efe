// Parsing of the keys that make a camera fail on purpose.
#include "fault_settings.h"

#include "scenario_values.h"

namespace camsim {

namespace {

// Upper limit of one hour for vanish_ms and reboot_ms.
constexpr int64_t kMaxAwayMs = 3600 * 1000;
// Results a refuse fail point sends when its "result" key is absent.
constexpr uint16_t kUploadFailResult = 151;
constexpr uint16_t kBurnFailResult = 152;

// Only the four actions that can be configured match; any other name is reported through fail().
FaultAction parse_action(const JsonFields& f)
{
    const std::string name = f.required_text("action");
    for (const FaultAction a :
         {FaultAction::Refuse, FaultAction::Close, FaultAction::Silent, FaultAction::Vanish}) {
        if (name == fault_action_name(a))
            return a;
    }
    f.fail("action", "\"" + name + "\" is not \"refuse\", \"close\", \"silent\" or \"vanish\"");
}

// Absent key gives no fail point. A present one must be an object holding only percent (required,
// 0–100), action and, for refuse only, result.
std::optional<FailPoint> parse_fail_point(const JsonFields& camera, const char* key,
                                          uint16_t default_result)
{
    const cJSON* item = camera.find(key);
    if (!item)
        return std::nullopt;
    if (!cJSON_IsObject(item))
        camera.fail(key, "expected {\"percent\": 0-100, \"action\": \"refuse\"|\"close\"|"
                         "\"silent\"|\"vanish\", \"result\": N}");
    const JsonFields f(item, camera.where() + ": \"" + key + "\"");
    f.allow_only({"percent", "action", "result"});
    FailPoint p;
    if (!f.has("percent"))
        f.fail("percent", "required");
    p.percent = static_cast<uint32_t>(f.integer("percent", 0, 0, 100));
    p.action = parse_action(f);
    if (f.has("result") && p.action != FaultAction::Refuse)
        f.fail("result", "only used with \"action\": \"refuse\"");
    // Non-refuse actions still get the default result, but it is neither sent nor logged for them.
    p.result = static_cast<uint16_t>(f.integer("result", default_result, 0, 0xFFFF));
    return p;
}

} // namespace

const char* fault_action_name(FaultAction action)
{
    switch (action) {
    case FaultAction::Refuse: return "refuse";
    case FaultAction::Close: return "close";
    case FaultAction::Silent: return "silent";
    case FaultAction::Vanish: return "vanish";
    case FaultAction::None: break;
    }
    return "none";
}

void parse_fault_settings(const JsonFields& f, FaultSettings& faults)
{
    TransferFaults& t = faults.transfer;
    t.upload = parse_fail_point(f, "upload_fail_at", kUploadFailResult);
    t.burn = parse_fail_point(f, "burn_fail_at", kBurnFailResult);
    // Set only when present; otherwise the transfer's own default stays.
    if (f.has("burn_stuck_at"))
        t.burn_stuck_at = static_cast<uint32_t>(f.integer("burn_stuck_at", 100, 0, 100));
    // Left unset when absent, so a vanished camera stays away until camsim ends.
    if (f.has("vanish_ms"))
        faults.vanish_ms = f.integer("vanish_ms", 0, 0, kMaxAwayMs);
    // Defaults to 0, which the reboot handler treats as staying present.
    faults.reboot_ms = f.integer("reboot_ms", 0, 0, kMaxAwayMs);
    if (f.has("version_after_upgrade")) {
        faults.version_after_upgrade = f.text("version_after_upgrade", "");
        if (faults.version_after_upgrade->empty())
            f.fail("version_after_upgrade", "must not be empty");
    }
    // Uses the same code-list format as the drop list.
    if (const cJSON* codes = f.find("tcp_answer_twice"))
        faults.answer_twice = parse_drop(codes, f.where() + ": \"tcp_answer_twice\"");
}

} // namespace camsim
