// One simulated camera: its configuration, its changing state, its socket.
#pragma once

#include "mono_clock.h"
#include "scenario.h"
#include "udp_socket.h"

#include <cJSON.h>
#include <cstdint>
#include <string>

namespace camsim {

// Longest payload a LAN datagram can carry (1063 bytes in all).
constexpr size_t kMaxLanPayload = 1023;

class Camera {
public:
    Camera(CameraConfig config, Clock::time_point started);

    // Opens the socket the camera answers from, bound to its own address so
    // the PC sees each answer come from the right camera.
    bool open_socket();
    UdpSocket& socket() { return socket_; }

    const CameraConfig& config() const { return config_; }
    const std::string& serial() const { return config_.serial; }
    bool answers_search() const { return config_.search_answer; }
    // Scenarios may name a LAN exchange by its request or its answer code
    // (the search is 0x2000 out, 0x2100 back); the request code wins.
    bool drops(uint16_t request_code, uint16_t answer_code) const;
    uint16_t result_for(uint16_t request_code, uint16_t answer_code) const;
    bool mac_matches(const std::string& mac) const;

    // The search answer as sent now: defaults from the current state, then
    // the scenario's overrides (null removes a key).
    std::string search_answer_json(Clock::time_point now);

    // Takes DHCP/Address/Submask/GateWay/DNS from a set-network body; members
    // that are missing or of the wrong type leave the old value.
    void apply_network(const cJSON* body);
    const NetworkSettings& network() const { return net_; }

    void set_factory_test_mode(uint32_t mode) { factory_test_mode_ = mode; }
    uint32_t factory_test_mode() const { return factory_test_mode_; }

    // The version the search answer reports; an upgrade may change it.
    void set_version(const std::string& version) { version_ = version; }

    // While away (vanished or rebooting) the camera answers nothing on the
    // LAN and turns every TCP connection away.
    bool away() const { return away_; }
    void set_away(bool away) { away_ = away; }

private:
    cJSON* build_default_answer(Clock::time_point now) const;
    void apply_overrides(cJSON* answer) const;

    CameraConfig config_;
    NetworkSettings net_;
    Clock::time_point started_;
    UdpSocket socket_;
    uint32_t factory_test_mode_ = 0;
    std::string version_;
    bool away_ = false;
    bool warned_long_answer_ = false;
};

} // namespace camsim
