// The scenario: which cameras exist and how each one behaves.
#pragma once

#include "json_fields.h"
#include "lan_faults.h"
#include "json_ptr.h"
#include "scenario_values.h"
#include "tcp_settings.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace camsim {

// The part of a camera's settings the PC can change over the LAN.
struct NetworkSettings {
    bool dhcp = false;
    std::string address;
    std::string mask;
    std::string gateway;
    std::string dns;
};

struct CameraConfig {
    std::string serial;
    std::string mac;          // as written in the scenario; reported verbatim
    NetworkSettings net;      // net.address is the camera's "ip"
    std::string model;
    std::string model2;
    std::string name;
    std::string version;
    std::string device_type;
    std::string cloud_id;
    int tcp_port = 8600;
    DelayRange answer_delay;
    std::map<uint16_t, uint16_t> lan_results; // code -> result; missing = 100
    std::set<uint16_t> lan_drop;
    bool search_answer = true;
    SharedJson search_overrides; // JSON object or null
    LanFaults lan_faults;
    TcpSettings tcp;
};

struct Scenario {
    DelayRange answer_delay;
    std::vector<CameraConfig> cameras;
};

// Both throw ScenarioError with a message naming the camera and the key.
Scenario load_scenario(const std::string& path);
Scenario parse_scenario(const std::string& text);

bool is_mac_text(const std::string& text);

} // namespace camsim
