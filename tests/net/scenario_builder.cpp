/*
 * scenario_builder.cpp - camsim scenario text for tests.
 */
#include "scenario_builder.h"

#include <cstdio>

namespace netlab {

ScenarioBuilder &ScenarioBuilder::subnet(const std::string &prefix, int first, int count, const std::string &extra)
{
    for (int k = 0; k < count; ++k) {
        int host = first + k;
        // n counts every camera already added, also those added by camera(), so serials and MACs
        // continue across calls. After three cameras the next is CT00004 with MAC
        // 00:1A:2B:00:00:04; n = 300 gives 00:1A:2B:00:01:2C.
        int n = (int)cameras_.size() + 1;
        char serial[32], mac[32];
        snprintf(serial, sizeof serial, "CT%05d", n);
        snprintf(mac, sizeof mac, "00:1A:2B:%02X:%02X:%02X", (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
        cameras_.push_back({serial, mac, prefix + "." + std::to_string(host), extra});
    }
    return *this;
}

ScenarioBuilder &ScenarioBuilder::camera(const CameraSpec &camera)
{
    cameras_.push_back(camera);
    return *this;
}

ScenarioBuilder &ScenarioBuilder::global(const std::string &json_members)
{
    // Replaces any earlier global text instead of adding to it.
    global_ = json_members;
    return *this;
}

std::string ScenarioBuilder::json() const
{
    // Text is joined without escaping, so global_ and extra_json must already be valid JSON
    // members, giving e.g. {"answer_delay_ms": [0, 500],"cameras":[{"serial":"CT00001",...}]}.
    std::string out = "{";
    if (!global_.empty())
        out += global_ + ",";
    out += "\"cameras\":[";
    for (size_t k = 0; k < cameras_.size(); ++k) {
        const auto &c = cameras_[k];
        out += k ? "," : "";
        out += "{\"serial\":\"" + c.serial + "\",\"mac\":\"" + c.mac + "\",\"ip\":\"" + c.ip + "\"";
        if (!c.extra_json.empty())
            out += "," + c.extra_json;
        out += "}";
    }
    return out + "]}";
}

std::vector<std::string> ScenarioBuilder::cidrs() const
{
    std::vector<std::string> out;
    for (const auto &c : cameras_)
        out.push_back(c.ip + "/24");
    return out;
}

} // namespace netlab
