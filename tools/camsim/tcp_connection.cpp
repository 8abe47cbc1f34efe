// Login, link unit handling and lifetime of one camera connection.
#include "tcp_connection.h"

#include "byte_io.h"
#include "ipv4.h"
#include "tcp_codes.h"

#include <algorithm>
#include <utility>

namespace camsim {

namespace {

// Each read asks for at most this much, and read_input counts its budget in these steps, so one
// wake-up makes at most 16 reads (1 MiB / 64 KiB), however few bytes each read returns.
constexpr size_t kReadChunk = 64 * 1024;
// Bytes taken from one socket per wake-up, so a fast uploader cannot starve
// the other cameras' connections and timers.
constexpr size_t kReadBudget = 1024 * 1024;
// No PC unit comes near this; a larger body means the stream is garbage.
constexpr uint32_t kMaxBodyLength = 16 * 1024 * 1024;
// A connection that never logs in is dropped, as a camera frees its slots.
constexpr int64_t kLoginTimeoutMs = 30000;
// After login, only connections on this channel receive the scenario's event notifications.
constexpr uint16_t kCommandChannel = 2;

} // namespace

TcpConnection::TcpConnection(TcpContext& ctx, TcpCamera& camera, uint64_t number, int fd,
                             const struct sockaddr_in& from)
    : ctx_(ctx), camera_(camera), number_(number), from_(from), stream_(fd), commands_(*this)
{
}

TcpConnection::~TcpConnection()
{
    // Only reached without close() when camsim shuts down: no log lines then.
    if (closed_)
        return;
    // Without close() nothing is logged. The media stream goes first, then each pending timer and
    // the socket watch, which close() would otherwise have removed.
    media_.reset();
    ctx_.loop.timers().cancel(keepalive_timer_);
    ctx_.loop.timers().cancel(deadline_timer_);
    ctx_.loop.timers().cancel(misbehave_timer_);
    ctx_.loop.unwatch(stream_.fd());
}

EventRecord TcpConnection::record(const char* event) const
{
    // The channel is added only once a connect unit has set it, so records written before that
    // carry no channel.
    EventRecord r = ctx_.log.begin("tcp", event);
    r.add_text("camera", camera_.serial()).add_int("conn", static_cast<int64_t>(number_));
    if (channel_known_)
        r.add_int("channel", channel_);
    return r;
}

void TcpConnection::start()
{
    EventRecord r = record("accept");
    r.add_text("from", endpoint_text(from_));
    write(r);
    ctx_.loop.watch(stream_.fd(), POLLIN, [this](short revents) { on_socket(revents); });
    // If no login is accepted within 30 s, this closes with "login timeout". The id is zeroed
    // first so close() does not cancel the timer that is already running; after_login cancels it
    // and reuses the slot.
    deadline_timer_ = ctx_.loop.timers().schedule_after_ms(kLoginTimeoutMs, [this] {
        deadline_timer_ = 0;
        close("login timeout");
    });

    const TcpSettings& s = camera_.settings();
    // The "after" settings apply only when the scenario sets auth_type_after_first_login and this
    // camera has already accepted a login since start. For example, the second connection after a
    // successful login uses sends_auth_info_after and the later auth type.
    const bool after_first = s.auth_type_after_first_login && camera_.logins_accepted > 0;
    offer_.sent = after_first ? s.sends_auth_info_after : s.sends_auth_info;
    // With the chosen setting off, no auth-info unit is sent and offer_.sent stays false, so the
    // login record reports "none" as offered.
    if (!offer_.sent)
        return;
    offer_.auth_type = after_first ? *s.auth_type_after_first_login : s.auth_type;
    // A challenge fixed by the scenario wins; otherwise one is drawn from the shared generator.
    offer_.challenge = s.challenge ? *s.challenge : random_challenge(ctx_.rng);
    // The camera proof depends on the PC's source port, taken in host order.
    offer_.camera_proof = camera_proof_for_port(ntohs(from_.sin_port), s.bad_camera_proof);
    std::vector<uint8_t>& out = stream_.output();
    append_link_header(out, link::kAuthInfo, 0, kAuthInfoSize);
    append_auth_info(out, AuthInfo{offer_.auth_type, offer_.challenge, offer_.camera_proof});
    flush();
}

void TcpConnection::turn_away()
{
    EventRecord r = record("accept");
    r.add_text("from", endpoint_text(from_)).add_bool("away", true);
    write(r);
    close("camera away");
}

void TcpConnection::send_link(uint16_t code, uint16_t value)
{
    if (closed_)
        return;
    append_link_header(stream_.output(), code, value, 0);
    flush();
}

std::vector<uint8_t>& TcpConnection::begin_message(const MessageHeader& header,
                                                   size_t payload_size)
{
    // After close, the header and the payload the caller still appends go into discarded_, which
    // is cleared on each call and never sent.
    std::vector<uint8_t>& out = closed_ ? discarded_ : stream_.output();
    if (closed_)
        out.clear();
    // The link body is the message header plus the payload, e.g. kHeaderSize + 100 for a 100-byte
    // payload.
    append_link_header(out, link::kData, 0, static_cast<uint32_t>(kHeaderSize + payload_size));
    append_message_header(out, header, payload_size);
    return out;
}

void TcpConnection::end_unit() { flush(); }

void TcpConnection::send_message(const MessageHeader& header, const uint8_t* payload,
                                 size_t size)
{
    ByteWriter(begin_message(header, size)).bytes(payload, size);
    end_unit();
}

void TcpConnection::flush()
{
    if (closed_)
        return;
    // A failed send ends the connection with the stream's error text.
    if (!stream_.flush()) {
        close(stream_.error());
        return;
    }
    const bool pending = stream_.pending_output() > 0;
    // This is where close_after_output completes: the first flush that finds the queue empty
    // closes, either right away or on a later POLLOUT.
    if (close_when_flushed_ && !pending) {
        close(close_reason_);
        return;
    }
    // POLLOUT is requested only while output is pending, and set_events is called only when that
    // changes, so an idle connection is not woken for writability.
    if (pending != want_write_) {
        want_write_ = pending;
        ctx_.loop.set_events(stream_.fd(), pending ? POLLIN | POLLOUT : POLLIN);
    }
}

void TcpConnection::on_socket(short revents)
{
    // Queued output is sent before new input is read; the read is skipped if that send closed the
    // connection.
    if (revents & POLLOUT)
        flush();
    if (!closed_ && (revents & (POLLIN | POLLHUP | POLLERR)))
        read_input();
}

void TcpConnection::read_input()
{
    // Stops after the budget even when more data waits; poll reports the socket readable again, so
    // the rest is read on a later wake-up.
    for (size_t taken = 0; !closed_ && taken < kReadBudget; taken += kReadChunk) {
        switch (stream_.read_some(kReadChunk)) {
        case TcpStream::ReadStatus::Data:
            process_input();
            break;
        case TcpStream::ReadStatus::Nothing:
            return;
        case TcpStream::ReadStatus::Closed:
            close("peer closed");
            return;
        case TcpStream::ReadStatus::Error:
            close(stream_.error());
            return;
        }
    }
}

void TcpConnection::process_input()
{
    // After a refusal the camera only waits for its answer to leave.
    while (!closed_ && !close_when_flushed_ && stream_.input_size() >= kLinkHeaderSize) {
        // The loop condition guarantees a whole header is buffered before it is decoded.
        const LinkHeader h = decode_link_header(stream_.input());
        // A bad magic or a body over 16 MiB leaves no way to find the next unit, so the header
        // bytes are logged in hex and the connection is closed.
        if (h.magic != kLinkMagic || h.body_length > kMaxBodyLength) {
            EventRecord r = record("link");
            r.add_bool("valid", false).add_hex("data", stream_.input(), kLinkHeaderSize);
            write(r);
            close(h.magic != kLinkMagic ? "bad magic" : "body too long");
            return;
        }
        // With only part of the body buffered, the header stays in the input and is decoded again
        // after the next read.
        if (stream_.input_size() - kLinkHeaderSize < h.body_length)
            return; // wait for the rest of the body
        handle_unit(h, stream_.input() + kLinkHeaderSize, h.body_length);
        // Bytes are consumed only after handle_unit returns, so the body pointer stays valid while
        // it runs; if the handler closed the connection, the loop condition stops.
        stream_.consume(kLinkHeaderSize + h.body_length);
    }
}

void TcpConnection::log_link(const LinkHeader& h)
{
    EventRecord r = record("link");
    r.add_int("link_code", h.code).add_int("link_value", h.value).add_int("length", h.body_length);
    write(r);
}

void TcpConnection::handle_unit(const LinkHeader& h, const uint8_t* body, size_t size)
{
    // Data units after login go straight to the command handler without a link log line; every
    // other unit, including data before login, is logged first.
    if (h.code == link::kData && logged_in_) {
        commands_.handle(body, size);
        return;
    }
    log_link(h);
    switch (h.code) {
    case link::kConnect:
        if (!logged_in_)
            handle_login(h, body, size);
        break;
    case link::kDisconnect:
        close("disconnect");
        break;
    case link::kKeepalive:
        // The PC's keepalives get no reply; they are only counted as answers to the ones this side
        // sends.
        ++keepalives_answered_;
        break;
    case link::kMediaControl:
        if (media_)
            media_->set_bits(h.value);
        break;
    default:
        break; // logged; nothing else to do before login or for unknown codes
    }
}

uint16_t TcpConnection::login_result(const LoginRecord& record, bool decoded,
                                     const char*& reason) const
{
    const TcpSettings& s = camera_.settings();
    // The checks run in a fixed order and the first failure wins: a forced result, then
    // credentials or an undecodable record, then an unlisted channel, then the connection limit. A
    // wrong password on an unlisted channel is reported as "credentials".
    if (s.connect_result != 0) {
        reason = "forced";
        return s.connect_result;
    }
    if (!decoded || !credentials_match(record, offer_, camera_.user, camera_.password)) {
        reason = "credentials";
        return connect_result::kBadCredentials;
    }
    if (s.channels.count(channel_) == 0) {
        reason = "channel";
        return connect_result::kNoChannel;
    }
    // This connection is not yet counted, so with max_connections 2 and two logged in, the third
    // is refused.
    if (camera_.logged_in >= s.max_connections) {
        reason = "max_connections";
        return connect_result::kTooManyConnections;
    }
    return connect_result::kAccepted;
}

void TcpConnection::handle_login(const LinkHeader& h, const uint8_t* body, size_t size)
{
    // The channel comes from the connect unit's value and is kept even when the login fails, so
    // the login and close records carry it.
    channel_ = h.value;
    channel_known_ = true;
    LoginRecord rec;
    const bool decoded = decode_login_record(body, size, rec);
    const char* reason = nullptr;
    const uint16_t result = login_result(rec, decoded, reason);
    send_link(link::kConnect, result);

    EventRecord r = record("login");
    r.add_int("auth_type", rec.auth_type);
    if (offer_.sent)
        r.add_int("offered", offer_.auth_type);
    else
        r.add_text("offered", "none");
    r.add_text("user", rec.user)
        .add_int("user_data_length", static_cast<int64_t>(decoded ? size - kLoginRecordSize : 0))
        .add_int("result", result);
    if (reason)
        r.add_text("reason", reason);
    write(r);

    if (result != connect_result::kAccepted) {
        // A refusal closes only once the connect answer has been sent.
        close_after_output("refused");
        return;
    }
    after_login();
}

void TcpConnection::after_login()
{
    // If sending the connect answer already closed the connection, the login counts are not
    // raised.
    if (closed_)
        return;
    logged_in_ = true;
    ++camera_.logged_in;
    ++camera_.logins_accepted;
    const TcpSettings& s = camera_.settings();
    ctx_.loop.timers().cancel(deadline_timer_);
    deadline_timer_ = 0;
    // The freed deadline slot holds the optional forced hang-up: a disconnect unit is queued, and
    // the connection closes once it has been sent.
    if (s.disconnect_after_ms) {
        deadline_timer_ = ctx_.loop.timers().schedule_after_ms(*s.disconnect_after_ms, [this] {
            deadline_timer_ = 0;
            append_link_header(stream_.output(), link::kDisconnect, 0, 0);
            close_after_output("camera disconnect");
        });
    }
    if (s.keepalive)
        schedule_keepalive();
    if (s.misbehave && !camera_.misbehaved) {
        camera_.misbehaved = true; // once per camera: the reconnect finds it well again
        // It fires after after_ms only while the connection is open and not already closing.
        misbehave_timer_ = ctx_.loop.timers().schedule_after_ms(s.misbehave->after_ms, [this] {
            misbehave_timer_ = 0;
            if (!closed_ && !close_when_flushed_)
                misbehave();
        });
    }
    // Channels 0 and 1 get a media stream that sends its encoder report at once; other channels
    // get none.
    if (const MediaSource* source = camera_.media_for(channel_)) {
        media_.emplace(*this, *source);
        media_->send_report();
    }
    if (channel_ == kCommandChannel)
        send_events();
}

void TcpConnection::send_events()
{
    // Each configured value goes out as an empty event message with the value in param, followed
    // by a "notify" record.
    for (const uint32_t value : camera_.settings().events) {
        MessageHeader h;
        h.code = code::kEvent;
        h.param = value;
        send_message(h, nullptr, 0);
        EventRecord r = record("notify");
        r.add_int("code", h.code).add_int("param", value);
        write(r);
    }
}

void TcpConnection::schedule_keepalive()
{
    // The timer reschedules itself every keepalive_ms after each send, until the connection closes
    // or starts closing.
    keepalive_timer_ =
        ctx_.loop.timers().schedule_after_ms(camera_.settings().keepalive_ms, [this] {
            keepalive_timer_ = 0;
            ++keepalives_sent_;
            send_link(link::kKeepalive, 0);
            if (!closed_ && !close_when_flushed_)
                schedule_keepalive();
        });
}

void TcpConnection::close_after_output(const std::string& reason)
{
    // Nothing new may join the queue, or a busy stream would never drain.
    close_when_flushed_ = true;
    close_reason_ = reason;
    // Stopping the media and the keepalives leaves only what is already queued; the deadline and
    // misbehave timers are left running.
    if (media_)
        media_->stop();
    ctx_.loop.timers().cancel(std::exchange(keepalive_timer_, 0));
    // If nothing is queued, this flush closes at once.
    flush();
}

void TcpConnection::close(const std::string& reason)
{
    // Repeated calls do nothing, so the reason logged is the first one.
    if (closed_)
        return;
    closed_ = true;
    // Only a connection that after_login counted frees its slot.
    if (logged_in_)
        --camera_.logged_in;
    commands_.connection_closing();
    EventRecord r = record("close");
    r.add_text("reason", reason)
        .add_int("keepalives_sent", static_cast<int64_t>(keepalives_sent_))
        .add_int("keepalives_answered", static_cast<int64_t>(keepalives_answered_));
    if (media_) {
        // Stopped, not destroyed: a media timer may be what is closing us.
        media_->stop();
        media_->add_counts(r);
    }
    write(r);

    ctx_.loop.timers().cancel(keepalive_timer_);
    ctx_.loop.timers().cancel(deadline_timer_);
    ctx_.loop.timers().cancel(misbehave_timer_);
    ctx_.loop.unwatch(stream_.fd());
    // The stream is closed only after the loop has stopped watching its descriptor.
    stream_.close();
    // This object may be running one of its own handlers: it leaves the
    // camera's table (and so is destroyed) only once they have returned.
    TcpCamera* camera = &camera_;
    const uint64_t number = number_;
    // A zero-delay timer erases the table entry, and so destroys this object, once the current
    // handlers have returned. It captures the camera and the number, not this.
    ctx_.loop.timers().schedule_after_ms(0, [camera, number] { camera->connections.erase(number); });
}

} // namespace camsim
