// Scenario parsing: defaults for everything optional, strict checks on the rest.
#include "scenario.h"

#include "ipv4.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace camsim {

namespace {

// Returns the checked value unchanged, so each caller can validate and assign in one expression.
std::string checked_ipv4(const JsonFields& f, const char* key, const std::string& value)
{
    if (!is_ipv4_text(value))
        f.fail(key, "\"" + value + "\" is not an IPv4 address like 192.168.1.10");
    return value;
}

// Defaults derive from the serial: serial S1 gives the name "Camera S1" and the cloud id "CLDS1".
void parse_identity(const JsonFields& f, CameraConfig& c)
{
    c.serial = f.required_text("serial");
    if (c.serial.empty())
        f.fail("serial", "must not be empty");
    c.mac = f.required_text("mac");
    if (!is_mac_text(c.mac))
        f.fail("mac", "\"" + c.mac + "\" is not a MAC address like 00:1A:2B:00:00:01");
    c.model = f.text("model", "IPC-2130");
    c.model2 = f.text("model2", "");
    c.name = f.text("name", "Camera " + c.serial);
    c.version = f.text("version", "V01.09.45");
    c.device_type = f.text("device_type", "IPC");
    c.cloud_id = f.text("cloud_id", "CLD" + c.serial);
    c.tcp_port = static_cast<int>(f.integer("tcp_port", 8600, 1, 65535));
}

// Each default feeds the next: the gateway comes from the address, and the DNS from the gateway.
// These lines must stay in this order.
void parse_network(const JsonFields& f, CameraConfig& c)
{
    c.net.address = checked_ipv4(f, "ip", f.required_text("ip"));
    c.net.mask = checked_ipv4(f, "mask", f.text("mask", "255.255.255.0"));
    c.net.gateway =
        checked_ipv4(f, "gateway", f.text("gateway", ipv4_with_last_octet(c.net.address, 1)));
    c.net.dns = checked_ipv4(f, "dns", f.text("dns", c.net.gateway));
    c.net.dhcp = f.boolean("dhcp", false);
}

// The scenario-wide delay is the fallback, and a camera's own "answer_delay_ms" replaces it. The
// search overrides are copied deeply, so they keep no pointer into the parsed document.
void parse_behaviour(const JsonFields& f, const DelayRange& global_delay, CameraConfig& c)
{
    c.answer_delay = global_delay;
    if (const cJSON* d = f.find("answer_delay_ms"))
        c.answer_delay = parse_delay(d, f.where() + ": \"answer_delay_ms\"");
    if (const cJSON* r = f.find("lan_results"))
        c.lan_results = parse_results(r, f.where() + ": \"lan_results\"");
    if (const cJSON* d = f.find("lan_drop"))
        c.lan_drop = parse_drop(d, f.where() + ": \"lan_drop\"");
    c.search_answer = f.boolean("search_answer", true);
    if (const cJSON* s = f.find("search")) {
        if (!cJSON_IsObject(s))
            f.fail("search", "expected an object of search answer overrides");
        c.search_overrides = share_json(cJSON_Duplicate(s, 1));
    }
}

CameraConfig parse_camera(const cJSON* item, size_t index, const DelayRange& global_delay)
{
    // The label names the array index and, when it is a string, the serial, e.g. "cameras[2]
    // (S3)". Every error message for this camera starts with it.
    std::string where = "cameras[" + std::to_string(index) + "]";
    if (const cJSON* s = cJSON_GetObjectItemCaseSensitive(item, "serial"); cJSON_IsString(s))
        where += " (" + std::string(s->valuestring) + ")";
    const JsonFields f(item, where);
    f.allow_only({"serial", "mac", "ip", "mask", "gateway", "dns", "dhcp", "model", "model2",
                  "name", "version", "device_type", "cloud_id", "tcp_port", "answer_delay_ms",
                  "lan_results", "lan_drop", "search_answer", "search", "lan_answer_broadcast",
                  "lan_forge",
                  // TCP side
                  "user", "password", "auth_type", "auth_type_after_first_login", "challenge", "bad_camera_proof", "channels",
                  "max_connections", "connect_result", "keepalive", "keepalive_ms",
                  "disconnect_after_ms", "tcp_results", "tcp_delay_ms", "tcp_drop",
                  "answer_texts", "disk_format_steps", "events", "upgrade_verify_result",
                  "import_verify_result", "burn_step", "media", "media_sub",
                  // failures on purpose
                  "upload_fail_at", "burn_fail_at", "burn_stuck_at", "vanish_ms", "reboot_ms",
                  "version_after_upgrade", "tcp_answer_twice", "tcp_misbehave"});
    CameraConfig c;
    parse_identity(f, c);
    parse_network(f, c);
    parse_behaviour(f, global_delay, c);
    parse_lan_faults(f, c.lan_faults);
    parse_tcp_settings(f, c.tcp);
    return c;
}

} // namespace

// Both ':' and '-' are accepted, but all five separators must match text[2]. "00-1A-2B-00-00-01"
// passes; "00:1A-2B-00-00-01" fails at the second separator.
bool is_mac_text(const std::string& text)
{
    // Six hex pairs with one separator kind throughout: ':' or '-'.
    if (text.size() != 17)
        return false;
    const char sep = text[2];
    if (sep != ':' && sep != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const bool ok = (i % 3 == 2) ? ch == static_cast<unsigned char>(sep) : std::isxdigit(ch) != 0;
        if (!ok)
            return false;
    }
    return true;
}

// A JSON error shows at most 40 characters from where cJSON stopped. Only two top-level keys are
// allowed.
Scenario parse_scenario(const std::string& text)
{
    const JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    if (!root)
        throw ScenarioError("not valid JSON near: " +
                            std::string(cJSON_GetErrorPtr() ? cJSON_GetErrorPtr() : "").substr(0, 40));
    const JsonFields top(root.get(), "scenario");
    top.allow_only({"answer_delay_ms", "cameras"});

    Scenario s;
    // The scenario delay is read before the cameras so each camera can inherit it in
    // parse_behaviour.
    if (const cJSON* d = top.find("answer_delay_ms"))
        s.answer_delay = parse_delay(d, "scenario: \"answer_delay_ms\"");
    const cJSON* cameras = top.find("cameras");
    if (!cameras)
        top.fail("cameras", "required");
    if (!cJSON_IsArray(cameras))
        top.fail("cameras", "expected an array");
    size_t index = 0;
    // The index counts positions in the array, so error labels match the file.
    for (const cJSON* it = cameras->child; it; it = it->next)
        s.cameras.push_back(parse_camera(it, index++, s.answer_delay));
    return s;
}

// The whole file is read into memory before parsing. Open and read failures are thrown as
// ScenarioError, which main reports with exit 2.
Scenario load_scenario(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScenarioError("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw ScenarioError("cannot read " + path);
    return parse_scenario(text.str());
}

} // namespace camsim
