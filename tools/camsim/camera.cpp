// Simulated camera state and its search answer.
#include "camera.h"

#include "ipv4.h"
#include "json_ptr.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace camsim {

Camera::Camera(CameraConfig config, Clock::time_point started)
    : config_(std::move(config)), net_(config_.net), started_(started), version_(config_.version)
{
}

bool Camera::open_socket()
{
    struct in_addr addr {};
    if (!parse_ipv4(config_.net.address, addr))
        return false;
    // Port 0 lets the system choose a free port on the camera's own address.
    if (!socket_.open() || !socket_.bind(addr, 0))
        return false;
    // Broadcast is enabled only when the answer_broadcast fault is configured; otherwise success
    // depends only on open and bind.
    return !config_.lan_faults.answer_broadcast || socket_.set_broadcast();
}

bool Camera::drops(uint16_t request_code, uint16_t answer_code) const
{
    // The datagram is dropped when either its request code or its answer code is listed.
    return config_.lan_drop.count(request_code) != 0 || config_.lan_drop.count(answer_code) != 0;
}

uint16_t Camera::result_for(uint16_t request_code, uint16_t answer_code) const
{
    // The request code is looked up before the answer code, so a result set for the request wins;
    // with neither listed the result is 100.
    const auto& results = config_.lan_results;
    auto it = results.find(request_code);
    if (it == results.end())
        it = results.find(answer_code);
    return it == results.end() ? 100 : it->second;
}

bool Camera::mac_matches(const std::string& mac) const
{
    // Case-insensitive, so a configured "AA:BB:CC:DD:EE:FF" matches a request for
    // "aa:bb:cc:dd:ee:ff".
    return ::strcasecmp(config_.mac.c_str(), mac.c_str()) == 0;
}

cJSON* Camera::build_default_answer(Clock::time_point now) const
{
    // Run time counts whole seconds since the camera started; fractions are truncated.
    const auto run_seconds = std::chrono::duration_cast<std::chrono::seconds>(now - started_);
    // The caller owns the returned object; search_answer_json wraps it in JsonPtr.
    cJSON* a = cJSON_CreateObject();
    cJSON_AddStringToObject(a, "DeviceType", config_.device_type.c_str());
    cJSON_AddStringToObject(a, "SerialNo", config_.serial.c_str());
    cJSON_AddStringToObject(a, "CloudID", config_.cloud_id.c_str());
    cJSON_AddStringToObject(a, "DeviceModel", config_.model.c_str());
    cJSON_AddStringToObject(a, "DeviceModel2", config_.model2.c_str());
    cJSON_AddStringToObject(a, "DeviceName", config_.name.c_str());
    cJSON_AddBoolToObject(a, "DHCP", net_.dhcp);
    cJSON_AddStringToObject(a, "Address", net_.address.c_str());
    cJSON_AddStringToObject(a, "Submask", net_.mask.c_str());
    cJSON_AddStringToObject(a, "GateWay", net_.gateway.c_str());
    cJSON_AddStringToObject(a, "DNS", net_.dns.c_str());
    cJSON_AddStringToObject(a, "MAC", config_.mac.c_str());
    cJSON_AddNumberToObject(a, "TCPPort", config_.tcp_port);
    cJSON_AddStringToObject(a, "SoftwareVersion", version_.c_str());
    cJSON_AddNumberToObject(a, "QWTEnable", 0);
    cJSON_AddNumberToObject(a, "IPAdaptive", 0);
    cJSON_AddNumberToObject(a, "LampType", 0);
    cJSON_AddNumberToObject(a, "DayNightSwitch", 0);
    cJSON_AddNumberToObject(a, "P2PEnable", 0);
    cJSON_AddStringToObject(a, "P2PPID", "");
    cJSON_AddStringToObject(a, "P2PQRCode", "");
    cJSON_AddNumberToObject(a, "DeviceRunTime", static_cast<double>(run_seconds.count()));
    cJSON_AddNumberToObject(a, "EthSupport", 1);
    cJSON_AddNumberToObject(a, "WifiSupport", 0);
    cJSON_AddNumberToObject(a, "CellularSupport", 0);
    cJSON_AddNumberToObject(a, "LensCount", 1);
    cJSON_AddStringToObject(a, "NetInterface", "eth0");
    cJSON_AddNumberToObject(a, "NetType", 1);
    cJSON_AddNumberToObject(a, "RTSPPort", 554);
    cJSON_AddNumberToObject(a, "HTTPPort", 80);
    cJSON_AddNumberToObject(a, "P2PType", 0);
    cJSON_AddNumberToObject(a, "StreamCount", 2);
    cJSON_AddNumberToObject(a, "NetProtocolSet", 55);
    cJSON_AddNumberToObject(a, "Status", 0);
    cJSON_AddNumberToObject(a, "NetTypeSet", 1);
    return a;
}

void Camera::apply_overrides(cJSON* answer) const
{
    if (!config_.search_overrides)
        return;
    for (const cJSON* o = config_.search_overrides->child; o; o = o->next) {
        // Exact key match: tests of key spelling add a differently cased key
        // next to the default one (and may null the default out).
        if (cJSON_IsNull(o)) {
            // A null override deletes the default key of exactly that spelling.
            cJSON_DeleteItemFromObjectCaseSensitive(answer, o->string);
            continue;
        }
        // A deep copy, so the answer never shares nodes with the configured overrides, which stay
        // owned by config_.
        cJSON* copy = cJSON_Duplicate(o, 1);
        // Replaces a key of the same exact spelling, otherwise adds the key next to any
        // differently cased one.
        if (cJSON_GetObjectItemCaseSensitive(answer, o->string))
            cJSON_ReplaceItemInObjectCaseSensitive(answer, o->string, copy);
        else
            cJSON_AddItemToObject(answer, o->string, copy);
    }
}

std::string Camera::search_answer_json(Clock::time_point now)
{
    const JsonPtr answer(build_default_answer(now));
    apply_overrides(answer.get());
    char* printed = cJSON_PrintUnformatted(answer.get());
    // If printing fails, the answer becomes the empty object "{}".
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    // The warning is printed once per camera; the oversized answer is still returned and sent.
    if (text.size() > kMaxLanPayload && !warned_long_answer_) {
        std::fprintf(stderr,
                     "camsim: warning: camera %s: search answer is %zu bytes, more than the "
                     "%zu a LAN datagram can carry; sending it anyway\n",
                     config_.serial.c_str(), text.size(), kMaxLanPayload);
        warned_long_answer_ = true;
    }
    return text;
}

void Camera::apply_network(const cJSON* body)
{
    const cJSON* dhcp = cJSON_GetObjectItemCaseSensitive(body, "DHCP");
    // DHCP is taken from a JSON bool or from a number, where any non-zero value means true; any
    // other type leaves the setting unchanged.
    if (cJSON_IsBool(dhcp))
        net_.dhcp = cJSON_IsTrue(dhcp);
    else if (cJSON_IsNumber(dhcp))
        net_.dhcp = dhcp->valuedouble != 0;

    const struct {
        const char* key;
        std::string* field;
    } texts[] = {{"Address", &net_.address},
                 {"Submask", &net_.mask},
                 {"GateWay", &net_.gateway},
                 {"DNS", &net_.dns}};
    for (const auto& t : texts) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(body, t.key);
        // Only string values are taken; a missing key, or one of another type, leaves its field as
        // it was.
        if (cJSON_IsString(item))
            *t.field = item->valuestring;
    }
}

} // namespace camsim
