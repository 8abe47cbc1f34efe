// How a camera behaves on its TCP side: login, keepalives, answers, media.
#pragma once

#include "fault_settings.h"
#include "json_fields.h"
#include "media_settings.h"
#include "scenario_values.h"
#include "tcp_misbehaviour.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace camsim {

struct TcpSettings {
    std::string user = "admin";
    std::string password = "583920";
    bool sends_auth_info = true;           // false for "auth_type": "none"
    uint8_t auth_type = 2;                 // offered in the challenge
    // What the camera offers once it has accepted one login: a camera whose address a
    // weaker host takes over. Unset: auth_type and sends_auth_info throughout.
    std::optional<uint8_t> auth_type_after_first_login; // 0 with sends_auth_info_after false
    bool sends_auth_info_after = true;
    std::optional<std::string> challenge;  // fixed text; default: random per connection
    bool bad_camera_proof = false;
    std::set<uint16_t> channels{0, 1, 2, 3, 4, 5};
    int max_connections = 64;              // logged-in connections at once
    uint16_t connect_result = 0;           // non-zero: every login is refused with it
    bool keepalive = true;
    int64_t keepalive_ms = 3000;
    std::optional<int64_t> disconnect_after_ms; // the camera hangs up after login
    std::map<uint16_t, uint16_t> results;  // code -> result; missing = the camera's own
    std::map<uint16_t, DelayRange> delays;
    std::set<uint16_t> drop;
    std::map<uint16_t, std::string> answer_texts;
    std::vector<uint32_t> format_steps{20, 60, 100};
    std::vector<uint32_t> events;
    uint16_t upgrade_verify_result = 151;
    uint16_t import_verify_result = 151;
    uint32_t burn_step = 25;
    MediaSettings main_media;              // channel 0
    MediaSettings sub_media;               // channel 1; defaults to main_media
    FaultSettings faults;
    std::optional<TcpMisbehaviour> misbehave; // breaks the framing once
};

// Reads the TCP keys of one camera object (the caller has checked the key
// names); throws ScenarioError naming the camera and the key.
void parse_tcp_settings(const JsonFields& f, TcpSettings& t);

} // namespace camsim
