// Parsing of the TCP scenario keys.
#include "tcp_settings.h"

namespace camsim {

namespace {

// One hour, the upper bound for the keepalive and disconnect timers.
constexpr int64_t kMaxTimerMs = 3600 * 1000;

// An absent key returns the fallback unchanged; a present array replaces it entirely, so [] gives
// an empty list and each element must lie in 0 to UINT32_MAX.
std::vector<uint32_t> parse_values(const JsonFields& f, const char* key,
                                   std::vector<uint32_t> fallback)
{
    const cJSON* item = f.find(key);
    if (!item)
        return fallback;
    if (!cJSON_IsArray(item))
        f.fail(key, "expected an array of whole numbers");
    std::vector<uint32_t> values;
    for (const cJSON* it = item->child; it; it = it->next)
        values.push_back(static_cast<uint32_t>(
            json_integer(it, 0, UINT32_MAX, f.where() + ": \"" + key + "\"")));
    return values;
}

void parse_login(const JsonFields& f, TcpSettings& t)
{
    // The current values are the defaults, so an omitted key keeps what t already holds.
    t.user = f.text("user", t.user);
    t.password = f.text("password", t.password);
    // The user name must be 1 to 31 characters, while an empty password is allowed.
    if (t.user.empty() || t.user.size() > 31)
        f.fail("user", "expected 1 to 31 characters");
    if (t.password.size() > 31)
        f.fail("password", "expected at most 31 characters");
    // The string "none" only clears sends_auth_info and leaves auth_type as it was; any other
    // string is rejected, and a number must lie in 0 to 255.
    if (const cJSON* a = f.find("auth_type")) {
        if (cJSON_IsString(a) && std::string(a->valuestring) == "none")
            t.sends_auth_info = false;
        else if (cJSON_IsString(a))
            f.fail("auth_type", "expected 1, 2, another number up to 255, or \"none\"");
        else
            t.auth_type = static_cast<uint8_t>(f.integer("auth_type", 2, 0, 255));
    }
    // "none" stores 0 and clears sends_auth_info_after; without the key the optional stays unset,
    // and the login settings above apply throughout.
    if (const cJSON* a = f.find("auth_type_after_first_login")) {
        if (cJSON_IsString(a) && std::string(a->valuestring) == "none") {
            t.sends_auth_info_after = false;
            t.auth_type_after_first_login = 0;
        } else if (cJSON_IsString(a)) {
            f.fail("auth_type_after_first_login", "expected a number up to 255, or \"none\"");
        } else {
            t.auth_type_after_first_login =
                static_cast<uint8_t>(f.integer("auth_type_after_first_login", 2, 0, 255));
        }
    }
    // Set only when the key is present, so "challenge": "" gives a fixed empty challenge, while an
    // absent key leaves it unset.
    if (f.has("challenge")) {
        t.challenge = f.text("challenge", "");
        if (t.challenge->size() > 31)
            f.fail("challenge", "expected at most 31 characters");
    }
    // Unlike the login fields, this always resets to false when the key is missing.
    t.bad_camera_proof = f.boolean("bad_camera_proof", false);
    if (const cJSON* c = f.find("connect_result"))
        t.connect_result = json_message_code(c, f.where() + ": \"connect_result\"");
}

void parse_connections(const JsonFields& f, TcpSettings& t)
{
    // A given array replaces the default channels; duplicates collapse because the container is a
    // set, so [1, 1, 2] gives {1, 2}.
    if (const cJSON* c = f.find("channels")) {
        if (!cJSON_IsArray(c))
            f.fail("channels", "expected an array of channel numbers");
        t.channels.clear();
        for (const cJSON* it = c->child; it; it = it->next)
            t.channels.insert(static_cast<uint16_t>(
                json_integer(it, 0, 0xFFFF, f.where() + ": \"channels\"")));
    }
    // 0 is accepted as a value.
    t.max_connections = static_cast<int>(f.integer("max_connections", 64, 0, 100000));
    t.keepalive = f.boolean("keepalive", true);
    // Keepalive intervals below 10 ms are rejected.
    t.keepalive_ms = f.integer("keepalive_ms", 3000, 10, kMaxTimerMs);
    // Without the key the optional stays unset and the camera does not hang up on its own.
    if (f.has("disconnect_after_ms"))
        t.disconnect_after_ms = f.integer("disconnect_after_ms", 0, 0, kMaxTimerMs);
}

void parse_answers(const JsonFields& f, TcpSettings& t)
{
    const std::string& w = f.where();
    // Each table is replaced only when its key is present; otherwise it keeps its current
    // contents.
    if (const cJSON* r = f.find("tcp_results"))
        t.results = parse_results(r, w + ": \"tcp_results\"");
    if (const cJSON* d = f.find("tcp_delay_ms"))
        t.delays = parse_code_delays(d, w + ": \"tcp_delay_ms\"");
    if (const cJSON* d = f.find("tcp_drop"))
        t.drop = parse_drop(d, w + ": \"tcp_drop\"");
    if (const cJSON* a = f.find("answer_texts"))
        t.answer_texts = parse_code_texts(a, w + ": \"answer_texts\"");
    t.format_steps = parse_values(f, "disk_format_steps", t.format_steps);
    t.events = parse_values(f, "events", t.events);
    t.upgrade_verify_result =
        static_cast<uint16_t>(f.integer("upgrade_verify_result", 151, 0, 0xFFFF));
    t.import_verify_result =
        static_cast<uint16_t>(f.integer("import_verify_result", 151, 0, 0xFFFF));
    // With the default step of 25, progress goes 25, 50, 75, 100.
    t.burn_step = static_cast<uint32_t>(f.integer("burn_step", 25, 1, 100));
}

} // namespace

void parse_tcp_settings(const JsonFields& f, TcpSettings& t)
{
    parse_login(f, t);
    parse_connections(f, t);
    parse_answers(f, t);
    parse_fault_settings(f, t.faults);
    t.misbehave = parse_tcp_misbehaviour(f);
    if (const cJSON* m = f.find("media"))
        t.main_media = parse_media_settings(m, f.where() + ": \"media\"");
    // Copied after "media" is parsed, so the sub stream mirrors the main one unless "media_sub"
    // gives its own complete settings.
    t.sub_media = t.main_media;
    if (const cJSON* m = f.find("media_sub"))
        t.sub_media = parse_media_settings(m, f.where() + ": \"media_sub\"");
}

} // namespace camsim
