/*
 * scenario_builder.h - builds camsim scenario files for tests: cameras numbered on one or
 * more subnets, with per-camera extras given as JSON text.
 */
#pragma once

#include <string>
#include <vector>

namespace netlab {

struct CameraSpec {
    std::string serial;
    std::string mac;
    std::string ip;
    std::string extra_json; // more camera keys, e.g. R"("lan_drop": ["0x3487"])", may be empty
};

class ScenarioBuilder {
public:
    // count cameras at prefix.first, prefix.(first+1), ... with serials CT<subnet tag><n>.
    ScenarioBuilder &subnet(const std::string &prefix, int first, int count, const std::string &extra_json = "");
    ScenarioBuilder &camera(const CameraSpec &camera);
    ScenarioBuilder &global(const std::string &json_members); // e.g. R"("answer_delay_ms": [0, 500])"
    std::string json() const;
    const std::vector<CameraSpec> &cameras() const { return cameras_; }
    // The addresses of every camera as CIDR with a /24 mask, for Link::cams_addrs.
    std::vector<std::string> cidrs() const;

private:
    std::vector<CameraSpec> cameras_;
    std::string global_;
};

} // namespace netlab
