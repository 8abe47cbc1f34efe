// Request answering of one camera connection.
#include "command_handler.h"

#include "camera_away.h"
#include "json_ptr.h"
#include "tcp_codes.h"
#include "tcp_connection.h"

#include <algorithm>
#include <memory>
#include <random>
#include <zlib.h>

namespace camsim {

namespace {

// Payloads longer than this are logged by length and CRC-32 only, so an
// upload does not write its data into the log.
constexpr size_t kMaxLoggedPayload = 4096;
// Invalid units are logged as hex, cut to this many bytes of the body.
constexpr size_t kMaxLoggedInvalidBytes = 2048;
// Gap between format-progress notifications; step n fires n × 200 ms after the success answer,
// e.g. three steps at 200, 400 and 600 ms.
constexpr int64_t kFormatStepMs = 200;

// Built-in answer texts, used only when the scenario's answer_texts has no entry for the code.
const char* const kStorageInfo =
    R"({"Disk":[{"PartitionNumber":1,"TotalSpace":30436,"FreeSpace":29000,"Status":1}]})";
const char* const kWifiSignal = R"({"Quality":80,"Signal":-45,"Noise":-90})";
const char* const k4gSignal = R"({"Signal":3,"Noise":-100})";

// True only for codes whose class lies in the inclusive answered range; requests of other classes
// are logged but never get an answer.
bool answered_class(uint16_t c)
{
    const uint8_t cls = code::class_of(c);
    return cls >= code::kFirstAnsweredClass && cls <= code::kLastAnsweredClass;
}

// zlib CRC-32 seeded with 0, so the value matches a one-shot CRC of the whole buffer.
uint32_t crc_of(const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

} // namespace

// Both transfer sessions are built from the camera's settings: each gets its own verify result,
// and they share the burn step and the transfer fault points.
CommandHandler::CommandHandler(TcpConnection& conn)
    : conn_(conn),
      upgrade_(TransferKind::Upgrade, conn.camera().settings().upgrade_verify_result,
               conn.camera().settings().burn_step, conn.camera().settings().faults.transfer),
      import_(TransferKind::Import, conn.camera().settings().import_verify_result,
              conn.camera().settings().burn_step, conn.camera().settings().faults.transfer)
{
}

// Decodes the unit, then logs it before any filtering, so invalid, unanswered and silenced
// requests still appear in the log. Only then does it decide the answer with plan(), either acts
// out a failure point or sends the answer (now, or later on a timer), and skips codes on the drop
// list.
void CommandHandler::handle(const uint8_t* body, size_t size)
{
    const DecodedMessage m = decode_message(body, size);
    const uint16_t c = m.header.code;
    const bool valid = m.status == MessageStatus::Ok;
    // Upload chunks are the base code + 2 of either transfer; they always get a CRC, even when
    // small, because the transfer session checks it.
    const bool is_chunk = valid && (c == code::kUpgradeBase + 2 || c == code::kImportBase + 2);
    const bool big = valid && m.payload_size > kMaxLoggedPayload;
    // The CRC is worked out only when the log or a session needs it; otherwise it stays 0.
    const uint32_t crc = is_chunk || big ? crc_of(m.payload, m.payload_size) : 0;
    log_request(m, body, size, is_chunk || big, crc);
    // Unanswered by design: invalid units, media and raw classes, token 0.
    if (!valid || !answered_class(c) || m.header.token == 0)
        return;
    // A hung camera still takes the bytes in, so the requests are logged.
    if (silenced_)
        return;

    // Only None and Refuse go on to be answered; Refuse is an ordinary answer carrying the failure
    // result.
    Answer a = plan(m, is_chunk, crc);
    if (a.fault != FaultAction::None && a.fault != FaultAction::Refuse) {
        misbehave(a);
        return;
    }
    const TcpSettings& s = conn_.camera().settings();
    // The drop check comes after plan(), so a dropped transfer request still moves its session
    // forward; only the answer is lost.
    if (s.drop.count(c) != 0)
        return;
    const int64_t delay = delay_for(c);
    if (delay <= 0) {
        deliver(a);
        return;
    }
    // The connection may close before the delay ends; the weak pointer lets the timer find that
    // out and throw the answer away instead of using a dead connection.
    std::weak_ptr<TcpConnection> weak = conn_.weak_from_this();
    conn_.context().loop.timers().schedule_after_ms(delay, [weak, a = std::move(a)] {
        if (const auto conn = weak.lock(); conn && conn->open())
            conn->commands().deliver(a);
    });
}

void CommandHandler::log_request(const DecodedMessage& m, const uint8_t* body, size_t size,
                                 bool crc_only, uint32_t crc)
{
    EventRecord r = conn_.record("request");
    const bool valid = m.status == MessageStatus::Ok;
    r.add_bool("valid", valid);
    if (!valid)
        r.add_text("reason", message_status_name(m.status)).add_int("size", static_cast<int64_t>(size));
    // The header can have been read even when the unit is invalid, so invalid requests still show
    // their header fields when there are any.
    if (m.header_read) {
        r.add_int("code", m.header.code)
            .add_token("token", m.header.token)
            .add_int("param", m.header.param)
            .add_int("result", m.header.result)
            .add_int("length", m.header.length);
    }
    // Exactly one data field per line: hex for invalid units, the CRC alone for chunks and large
    // payloads, otherwise the escaped payload.
    if (!valid)
        r.add_hex("data", body, std::min(size, kMaxLoggedInvalidBytes));
    else if (crc_only)
        r.add_int("crc32", crc);
    else
        r.add_bytes("payload", m.payload, m.payload_size);
    conn_.write(r);
}

// Points into the settings map, or is null when the scenario forces no result for this code;
// transfer sessions get the same pointer.
const uint16_t* CommandHandler::forced_result(uint16_t code) const
{
    const auto& results = conn_.camera().settings().results;
    const auto it = results.find(code);
    return it == results.end() ? nullptr : &it->second;
}

// A scenario text for the code takes precedence over the built-in texts; codes with neither get an
// empty payload.
std::string CommandHandler::answer_text(uint16_t code) const
{
    const auto& texts = conn_.camera().settings().answer_texts;
    if (const auto it = texts.find(code); it != texts.end())
        return it->second;
    switch (code) {
    case code::kStorageInfo: return kStorageInfo;
    case code::kWifiSignal: return kWifiSignal;
    case code::k4gSignal: return k4gSignal;
    default: return {}; // PTZ and plain commands answer with the result only
    }
}

CommandHandler::Answer CommandHandler::plan(const DecodedMessage& m, bool is_chunk,
                                            uint32_t chunk_crc)
{
    Answer a;
    a.code = m.header.code;
    a.token = m.header.token;
    a.request_param = m.header.param;
    a.payload = answer_text(a.code);
    // The account in the request is kept because it is only taken after a success answer is sent,
    // which may come after a delay.
    if (a.code == code::kSetDefaultUser)
        a.request_text.assign(reinterpret_cast<const char*>(m.payload), m.payload_size);
    // Upgrade codes are checked first, then import codes; only codes outside both transfers use
    // the forced-result map directly.
    if (upgrade_.handles(a.code)) {
        run_transfer(upgrade_, m, is_chunk ? chunk_crc : 0, a);
    } else if (import_.handles(a.code)) {
        run_transfer(import_, m, is_chunk ? chunk_crc : 0, a);
    } else if (const uint16_t* forced = forced_result(a.code)) {
        a.result = *forced;
    }
    return a;
}

// Copies the session's outcome into the answer; the activity flag is read before step() because
// step() may end the session.
void CommandHandler::run_transfer(TransferSession& s, const DecodedMessage& m,
                                  uint32_t chunk_crc, Answer& a)
{
    const bool was_active = s.active();
    const TransferSession::Outcome o =
        s.step(a.code, m.payload, m.payload_size, chunk_crc, forced_result(a.code));
    a.result = o.result;
    a.param = o.param;
    a.fault = o.fault;
    a.fault_key = o.fault_key;
    a.completes_upgrade = o.completed;
    // An end without a session has nothing to summarise.
    const bool is_end = std::string(o.stage) == "end";
    // An empty stage means the step has nothing to log.
    if (*o.stage && (!is_end || was_active))
        log_transfer(s, o);
}

void CommandHandler::log_transfer(const TransferSession& s, const TransferSession::Outcome& o)
{
    const char* stage = o.stage;
    EventRecord r = conn_.record(s.name());
    r.add_text("stage", stage);
    if (o.fault != FaultAction::None)
        r.add_text("action", fault_action_name(o.fault)).add_text("trigger", o.fault_key);
    // Only a refusal sends a result when a failure point fires.
    if (o.fault == FaultAction::None || o.fault == FaultAction::Refuse)
        r.add_int("result", o.result);
    if (!o.problem.empty())
        r.add_text("problem", o.problem);
    // A start line shows the descriptor just offered, refused or not; the
    // other stages show the session it started.
    const bool start = std::string(stage) == "start";
    // A kind below zero means no kind is known, and the kind fields are left out; kind 1 is named
    // configuration and any other non-negative kind customisation.
    const int kind = start ? s.descriptor_kind() : s.file_kind();
    r.add_int("expected_length", start ? s.descriptor_length() : s.expected_length())
        .add_int("expected_crc32", start ? s.descriptor_crc() : s.expected_crc());
    if (kind >= 0)
        r.add_int("kind", kind).add_text("kind_name", kind == 1 ? "configuration" : "customisation");
    if (start) {
        conn_.write(r);
        return;
    }
    // size_ok and crc_ok compare what arrived with what the descriptor promised, e.g. 1000 of 1024
    // bytes gives size_ok false.
    r.add_int("received", static_cast<int64_t>(s.received()))
        .add_int("chunks", s.chunks())
        .add_int("crc32", s.crc())
        .add_bool("size_ok", s.received() == s.expected_length())
        .add_bool("crc_ok", s.crc() == s.expected_crc());
    // Progress is logged only for sessions without a file kind.
    if (s.file_kind() < 0)
        r.add_int("progress", s.progress());
    conn_.write(r);
}

// Builds an outcome with stage "abandoned" and result 0, and logs it for each session still
// active, so an interrupted transfer leaves a summary of what it received.
void CommandHandler::connection_closing()
{
    TransferSession::Outcome gone;
    gone.result = 0;
    gone.stage = "abandoned";
    gone.problem = "connection closed";
    for (TransferSession* s : {&upgrade_, &import_}) {
        if (s->active())
            log_transfer(*s, gone);
    }
}

void CommandHandler::misbehave(const Answer& a)
{
    // Close uses the fault key as the close reason; Silent makes every later answer, delayed ones
    // included, go unsent; Vanish passes no answering connection, so every connection of the
    // camera closes at once.
    switch (a.fault) {
    case FaultAction::Close:
        conn_.close(a.fault_key);
        break;
    case FaultAction::Silent:
        silenced_ = true;
        break;
    case FaultAction::Vanish:
        take_camera_away(conn_.context(), conn_.camera(), "vanish",
                         conn_.camera().settings().faults.vanish_ms, nullptr);
        break;
    default:
        break;
    }
}

void CommandHandler::deliver(const Answer& a)
{
    // Answers delayed before the camera fell silent stay unsent too.
    if (silenced_)
        return;
    // The second copy is identical on the wire and only marked "repeated" in the log;
    // after_success still runs once.
    const bool twice = conn_.camera().settings().faults.answer_twice.count(a.code) != 0;
    send_answer(a, false);
    if (twice)
        send_answer(a, true);
    // State changes only on result kResultOk; a refused or forced failure result changes nothing.
    if (a.result == kResultOk)
        after_success(a);
}

void CommandHandler::send_answer(const Answer& a, bool repeated)
{
    MessageHeader h;
    h.code = a.code;
    h.result = a.result;
    h.param = a.param;
    h.token = a.token;
    conn_.send_message(h, reinterpret_cast<const uint8_t*>(a.payload.data()), a.payload.size());
    EventRecord r = conn_.record("answer");
    r.add_int("code", a.code)
        .add_token("token", a.token)
        .add_int("result", a.result)
        .add_int("param", a.param)
        .add_int("length", static_cast<int64_t>(a.payload.size()));
    if (repeated)
        r.add_bool("repeated", true);
    conn_.write(r);
}

// Only code and param are set; the other header fields keep MessageHeader's defaults, and the unit
// has no payload.
void CommandHandler::notify(uint16_t code, uint32_t param)
{
    MessageHeader h;
    h.code = code;
    h.param = param;
    conn_.send_message(h, nullptr, 0);
    EventRecord r = conn_.record("notify");
    r.add_int("code", code).add_int("param", param);
    conn_.write(r);
}

// The camera's state changes only once it reports success, as on the LAN.
void CommandHandler::after_success(const Answer& a)
{
    if (a.completes_upgrade)
        take_new_version();
    switch (a.code) {
    case code::kFormatStorage:
        start_format_steps();
        break;
    case code::kSetDefaultUser:
        take_account(a.request_text);
        break;
    case code::kRequestIFrame:
        restart_video(a.request_param);
        break;
    case code::kReboot:
    case code::kResetSimple:
    case code::kResetFull:
        reboot();
        break;
    default:
        break;
    }
}

// A reboot_ms of 0 (the parsed default) leaves the camera present. Passing this connection lets
// the success answer leave before it closes.
void CommandHandler::reboot()
{
    const int64_t ms = conn_.camera().settings().faults.reboot_ms;
    if (ms > 0)
        take_camera_away(conn_.context(), conn_.camera(), "reboot", ms, &conn_);
}

// With no version configured, an upgrade leaves the reported version as it was.
void CommandHandler::take_new_version()
{
    const auto& version = conn_.camera().settings().faults.version_after_upgrade;
    if (!version)
        return;
    conn_.camera().camera.set_version(*version);
    EventRecord r = conn_.record("version");
    r.add_text("version", *version);
    conn_.write(r);
}

// Each step gets its own timer at a cumulative offset. The weak pointer drops steps still pending
// after the connection closes.
void CommandHandler::start_format_steps()
{
    std::weak_ptr<TcpConnection> weak = conn_.weak_from_this();
    int64_t at = 0;
    for (const uint32_t percent : conn_.camera().settings().format_steps) {
        at += kFormatStepMs;
        conn_.context().loop.timers().schedule_after_ms(at, [weak, percent] {
            if (const auto conn = weak.lock(); conn && conn->open())
                conn->commands().notify(code::kFormatProgress, percent);
        });
    }
}

// The parsed tree is owned by JsonPtr. Text that does not parse yields no items, and a missing or
// non-string field or an empty name leaves the account unchanged.
void CommandHandler::take_account(const std::string& text)
{
    const JsonPtr body(cJSON_ParseWithLength(text.data(), text.size()));
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(body.get(), "Name");
    const cJSON* password = cJSON_GetObjectItemCaseSensitive(body.get(), "Password");
    if (!cJSON_IsString(name) || !cJSON_IsString(password) || name->valuestring[0] == '\0')
        return;
    TcpCamera& camera = conn_.camera();
    camera.user = name->valuestring;
    camera.password = password->valuestring;
    // The password itself stays out of the log.
    EventRecord r = conn_.record("account");
    r.add_text("user", camera.user);
    conn_.write(r);
}

// A channel above 1 restarts every open media stream of the camera; otherwise only streams whose
// connection channel equals it, e.g. channel 0 restarts channel 0 only.
void CommandHandler::restart_video(uint32_t channel)
{
    // The request comes on the command channel; it names the stream.
    for (auto& [number, conn] : conn_.camera().connections) {
        MediaStream* media = conn->open() ? conn->media() : nullptr;
        if (media && (channel > 1 || conn->channel() == channel))
            media->restart_at_key();
    }
}

// No entry means 0, answered at once. When max ≤ min the delay is fixed at min. Otherwise it is
// drawn uniformly from min to max inclusive with the shared generator, e.g. 100–300 gives any
// value in that range.
int64_t CommandHandler::delay_for(uint16_t code)
{
    const auto& delays = conn_.camera().settings().delays;
    const auto it = delays.find(code);
    if (it == delays.end())
        return 0;
    if (it->second.max_ms <= it->second.min_ms)
        return it->second.min_ms;
    std::uniform_int_distribution<int64_t> pick(it->second.min_ms, it->second.max_ms);
    return pick(conn_.context().rng);
}

} // namespace camsim
