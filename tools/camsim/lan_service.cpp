// LAN sockets, request dispatch and delayed answers of the simulated cameras.
#include "lan_service.h"

#include "ipv4.h"
#include "json_ptr.h"

#include <algorithm>
#include <cstdio>
#include <arpa/inet.h>

namespace camsim {

namespace {

// Bigger than any UDP datagram, so the log always shows a datagram's true size.
constexpr size_t kReceiveBufferSize = 65536;
// Datagrams read per wake-up, so one busy socket cannot starve the timers.
constexpr int kMaxDatagramsPerWake = 64;
// The kernel buffers let datagrams queue between wake-ups, because on_readable reads at most
// kMaxDatagramsPerWake at a time.
constexpr int kSendBufferBytes = 65536;
constexpr int kReceiveBufferBytes = 262144;
// Invalid datagrams are logged as hex; this bounds a single log line.
constexpr size_t kMaxLoggedInvalidBytes = 2048;

} // namespace

// buffer_ is sized once and reused for every receive on both paths, so each datagram is fully
// handled before the next receive overwrites it.
LanService::LanService(EventLoop& loop, EventLog& log, std::vector<Camera>& cameras,
                       std::mt19937_64& rng)
    : loop_(loop), log_(log), cameras_(cameras), rng_(rng), buffer_(kReceiveBufferSize)
{
}

bool LanService::start()
{
    // Camera sockets first: a camera address missing from the interfaces is
    // the likeliest setup mistake, and its bind error says so most plainly.
    if (!open_camera_sockets() || !open_receivers())
        return false;
    // Both callbacks capture this, so the service must outlive these watches; the path name passed
    // along becomes the log's "path" and the key of pc_sockets_.
    loop_.watch(broadcast_.fd(), POLLIN, [this](short) { on_readable(broadcast_, "broadcast"); });
    loop_.watch(multicast_.fd(), POLLIN, [this](short) { on_readable(multicast_, "multicast"); });
    return true;
}

bool LanService::open_receivers()
{
    // Bound to INADDR_ANY so the receiver gets datagrams sent to any local address, broadcasts
    // included.
    const struct in_addr any {htonl(INADDR_ANY)};
    UdpSocket& b = broadcast_;
    // The chain stops at the first failing step, and b.error() describes that step.
    if (!b.open() || !b.set_reuse_address() || !b.set_broadcast() ||
        !b.set_buffer_sizes(kSendBufferBytes, kReceiveBufferBytes) ||
        !b.bind(any, kBroadcastPort)) {
        error_ = "broadcast socket: " + b.error();
        return false;
    }
    return open_multicast_receiver();
}

bool LanService::open_multicast_receiver()
{
    const struct in_addr any {htonl(INADDR_ANY)};
    UdpSocket& m = multicast_;
    if (!m.open() || !m.set_reuse_address() ||
        !m.set_buffer_sizes(kSendBufferBytes, kReceiveBufferBytes) ||
        !m.bind(any, kMulticastPort)) {
        error_ = "multicast socket: " + m.error();
        return false;
    }
    struct in_addr group {};
    // The result is ignored because kMulticastGroup is a constant dotted quad.
    parse_ipv4(kMulticastGroup, group);
    // The group is joined once per camera address so it is received on each camera's interface; a
    // failed join names the camera.
    for (const Camera& c : cameras_) {
        struct in_addr addr {};
        parse_ipv4(c.config().net.address, addr);
        if (!m.join_multicast(group, addr)) {
            error_ = "camera " + c.serial() + ": multicast socket: " + m.error();
            return false;
        }
    }
    return true;
}

bool LanService::open_camera_sockets()
{
    for (Camera& c : cameras_) {
        if (!c.open_socket()) {
            error_ = "camera " + c.serial() + ": cannot use address " + c.config().net.address +
                     " (is it on an interface?): " + c.socket().error();
            return false;
        }
    }
    return true;
}

void LanService::on_readable(UdpSocket& socket, const char* path)
{
    // After 64 datagrams the handler returns even if more are waiting; the POLLIN watch brings it
    // back on a later wake-up.
    for (int i = 0; i < kMaxDatagramsPerWake; ++i) {
        struct sockaddr_in from {};
        size_t size = 0;
        const auto status = socket.receive(buffer_.data(), buffer_.size(), from, size);
        if (status == UdpSocket::Receive::Nothing)
            return;
        if (status == UdpSocket::Receive::Error) {
            std::fprintf(stderr, "camsim: %s socket: %s\n", path, socket.error().c_str());
            return;
        }
        // size is the datagram's reported length, while kept is clamped to what the buffer
        // actually holds.
        handle_datagram(buffer_.data(), size, std::min(size, buffer_.size()), from, path);
    }
}

void LanService::handle_datagram(const uint8_t* data, size_t size, size_t kept,
                                 const struct sockaddr_in& from, const char* path)
{
    // A truncated datagram can never pass the length test, so decoding the
    // kept bytes but checking against the real size is exact.
    DecodedMessage m = decode_message(data, kept);
    if (kept != size && m.status == MessageStatus::Ok)
        m.status = MessageStatus::BadLength;
    // Logged before dispatch, so every datagram's request line, valid or not, comes before any
    // forged or answer line it causes.
    log_request(m, data, kept, from, path);
    if (m.status == MessageStatus::Ok)
        dispatch(m, from, path);
}

void LanService::log_request(const DecodedMessage& m, const uint8_t* data, size_t size,
                             const struct sockaddr_in& from, const char* path)
{
    EventRecord r = log_.begin("lan", "request");
    r.add_text("path", path).add_text("from", endpoint_text(from));
    const bool valid = m.status == MessageStatus::Ok;
    r.add_bool("valid", valid);
    if (!valid)
        r.add_text("reason", message_status_name(m.status)).add_int("size", static_cast<int64_t>(size));
    if (m.header_read) {
        r.add_int("code", m.header.code)
            .add_token("token", m.header.token)
            .add_int("param", m.header.param)
            .add_int("result", m.header.result)
            .add_int("length", m.header.length);
    }
    if (valid)
        r.add_bytes("payload", m.payload, m.payload_size);
    else
        r.add_hex("data", data, std::min(size, kMaxLoggedInvalidBytes));
    log_.write(r);
}

void LanService::dispatch(const DecodedMessage& m, const struct sockaddr_in& from,
                          const char* path)
{
    // The sender is recorded per path and PC address before forging, so a later request on the
    // other path can be forged back to this socket.
    pc_sockets_[path][from.sin_addr.s_addr] = from;
    // Forgeries go out immediately, ahead of any real answer, which waits for its delay.
    send_forgeries(m, from, path);
    PendingAnswer base;
    base.to = from;
    base.path = path;
    base.code = m.header.code;
    base.token = m.header.token;

    switch (m.header.code) {
    case code::kLanSearch:
        // The answer code differs from the request code; queue_answer still gets the original
        // request code for its drop and result lookups.
        base.code = code::kLanSearchAnswer;
        for (size_t i = 0; i < cameras_.size(); ++i) {
            // Only search is filtered by answers_search; the other served codes are queued for
            // every camera.
            if (cameras_[i].answers_search())
                queue_answer(i, m.header.code, base);
        }
        break;
    case code::kLanSetNetwork:
        dispatch_set_network(m, base);
        break;
    case code::kFactoryTestMode: {
        const uint32_t mode = m.header.param;
        // The mode is captured by value because the callback runs later from a timer, after
        // buffer_ has been reused.
        base.on_success = [mode](Camera& c) { c.set_factory_test_mode(mode); };
        for (size_t i = 0; i < cameras_.size(); ++i)
            queue_answer(i, m.header.code, base);
        break;
    }
    case code::kSetSystem:
    case code::kSetVideoOsd:
        for (size_t i = 0; i < cameras_.size(); ++i)
            queue_answer(i, m.header.code, base);
        break;
    default:
        break; // logged above; cameras ignore codes they do not serve on the LAN
    }
}

void LanService::dispatch_set_network(const DecodedMessage& m, PendingAnswer answer)
{
    // The payload is parsed once and shared; a failed parse gives a null body, which leads to the
    // return below.
    const SharedJson body = share_json(
        cJSON_ParseWithLength(reinterpret_cast<const char*>(m.payload), m.payload_size));
    const cJSON* mac = body ? cJSON_GetObjectItemCaseSensitive(body.get(), "MAC") : nullptr;
    if (!cJSON_IsString(mac))
        return; // addressed to nobody: no camera can tell it is meant
    // Each queued answer's callback holds a reference to body, keeping the tree alive until the
    // last of them has run.
    answer.on_success = [body](Camera& c) { c.apply_network(body.get()); };
    for (size_t i = 0; i < cameras_.size(); ++i) {
        if (cameras_[i].mac_matches(mac->valuestring))
            queue_answer(i, m.header.code, answer);
    }
}

void LanService::queue_answer(size_t camera, uint16_t request_code, PendingAnswer answer)
{
    const Camera& c = cameras_[camera];
    // An away or dropping camera gets no timer and writes no answer line.
    if (c.away() || c.drops(request_code, answer.code))
        return;
    // The result is fixed when the answer is queued; send_answer only reads it.
    answer.result = c.result_for(request_code, answer.code);
    answer.camera = camera;
    const int64_t delay = pick_delay_ms(c.config().answer_delay);
    // The answer is moved into the timer callback, delayed by a value drawn from the camera's
    // answer_delay range.
    loop_.timers().schedule_after_ms(delay, [this, a = std::move(answer)] { send_answer(a); });
}

void LanService::send_answer(const PendingAnswer& a)
{
    Camera& c = cameras_[a.camera];
    // A camera that went away while its answer was delayed never sends it.
    if (c.away())
        return;
    // The state change comes before encoding and logging, so the FactoryTestMode value logged
    // below already shows the new mode.
    if (a.result == kResultOk && a.on_success)
        a.on_success(c);

    std::string payload;
    // Only a search answer carries a body; every other answer is a header with length 0.
    if (a.code == code::kLanSearchAnswer)
        payload = c.search_answer_json(Clock::now());
    MessageHeader h;
    h.code = a.code;
    h.result = a.result;
    h.token = a.token;
    const auto bytes =
        encode_message(h, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    const struct sockaddr_in to = answer_destination(c, a.to);
    // Sent through the camera's own socket, so the source address is the camera's own.
    const bool sent = c.socket().send_to(bytes.data(), bytes.size(), to);

    EventRecord r = log_.begin("lan", "answer");
    r.add_text("camera", c.serial())
        .add_text("path", a.path)
        .add_text("to", endpoint_text(to))
        .add_int("code", a.code)
        .add_token("token", a.token)
        .add_int("result", a.result)
        .add_int("length", static_cast<int64_t>(payload.size()));
    if (a.code == code::kFactoryTestMode)
        r.add_int("FactoryTestMode", c.factory_test_mode());
    if (!sent)
        r.add_text("error", c.socket().error());
    log_.write(r);
}

struct sockaddr_in LanService::answer_destination(const Camera& c, const struct sockaddr_in& to) const
{
    // Normally the answer goes back to the sender's exact address and port.
    if (!c.config().lan_faults.answer_broadcast)
        return to;
    struct sockaddr_in all = to;
    all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    return all;
}

bool LanService::pc_endpoint(const char* path, const struct in_addr& pc, struct sockaddr_in& out) const
{
    // The const char* path is converted to std::string for the lookup.
    const auto by_path = pc_sockets_.find(path);
    if (by_path == pc_sockets_.end())
        return false;
    const auto it = by_path->second.find(pc.s_addr);
    if (it == by_path->second.end())
        return false;
    out = it->second;
    return true;
}

void LanService::send_forgeries(const DecodedMessage& m, const struct sockaddr_in& from, const char* path)
{
    // Requests with token 0 and search requests are never forged.
    if (m.header.token == 0 || m.header.code == code::kLanSearch)
        return;
    for (Camera& c : cameras_) {
        const auto& forge = c.config().lan_faults.forge;
        // Every camera with a forge setting sends its own forgery, so two forgers send two per
        // request.
        if (!forge || c.away())
            continue;
        struct sockaddr_in to = from;
        const char* to_path = path;
        if (forge->other_path) {
            // The path is swapped: "broadcast" becomes "multicast", and anything else becomes
            // "broadcast".
            to_path = std::string(path) == "broadcast" ? "multicast" : "broadcast";
            // Looked up by the PC's address; the port comes from that PC's last request on the
            // other path.
            if (!pc_endpoint(to_path, from.sin_addr, to))
                continue; // the PC's socket on that path is not known yet
        }
        MessageHeader h;
        h.code = forge->code.value_or(m.header.code);
        h.result = forge->result;
        h.token = m.header.token;
        // A forged answer has no payload.
        const auto bytes = encode_message(h, nullptr, 0);
        const bool sent = c.socket().send_to(bytes.data(), bytes.size(), to);
        EventRecord r = log_.begin("lan", "forged");
        r.add_text("camera", c.serial())
            .add_text("path", to_path)
            .add_text("to", endpoint_text(to))
            .add_int("code", h.code)
            .add_token("token", h.token)
            .add_int("result", h.result);
        if (!sent)
            r.add_text("error", c.socket().error());
        log_.write(r);
    }
}

int64_t LanService::pick_delay_ms(const DelayRange& range)
{
    // An empty or inverted range uses min: {50,50} gives 50, and {80,20} gives 80.
    if (range.max_ms <= range.min_ms)
        return range.min_ms;
    // The distribution includes both ends, so {20,80} can yield 20 or 80.
    std::uniform_int_distribution<int64_t> dist(range.min_ms, range.max_ms);
    return dist(rng_);
}

} // namespace camsim
