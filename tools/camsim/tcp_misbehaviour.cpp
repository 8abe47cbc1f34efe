// Parsing of "tcp_misbehave" and the connection's one misbehaviour.
#include "tcp_misbehaviour.h"

#include "byte_io.h"
#include "tcp_codes.h"
#include "tcp_connection.h"

namespace camsim {

namespace {

// One hour, the upper bound for both "after_ms" and "pause_in_unit_ms".
constexpr int64_t kMaxMs = 3600 * 1000;
// 64 MiB, the upper bound for every byte count and body length read here.
constexpr int64_t kMaxBytes = 64 * 1024 * 1024;

void parse_kind(const JsonFields& f, TcpMisbehaviour& m)
{
    // Each has() counts as 0 or 1, so giving both "garbage_bytes" and "oversize_body" sums to 2
    // and is rejected the same way as giving none.
    int kinds = f.has("pause_in_unit_ms") + f.has("garbage_bytes") + f.has("oversize_body") +
                f.has("unknown_link");
    if (kinds != 1)
        f.fail("tcp_misbehave", "expected exactly one of \"pause_in_unit_ms\", \"garbage_bytes\", "
                                "\"oversize_body\", \"unknown_link\"");
    if (f.has("pause_in_unit_ms")) {
        m.kind = TcpMisbehaviour::Kind::PauseInUnit;
        m.pause_ms = f.integer("pause_in_unit_ms", 0, 0, kMaxMs);
    } else if (f.has("garbage_bytes")) {
        m.kind = TcpMisbehaviour::Kind::Garbage;
        m.bytes = static_cast<uint32_t>(f.integer("garbage_bytes", 0, 1, kMaxBytes));
    } else if (f.has("oversize_body")) {
        m.kind = TcpMisbehaviour::Kind::OversizeBody;
        // The value is the whole unit length including the message header, because misbehave()
        // subtracts kHeaderSize from it to get the body length.
        m.bytes = static_cast<uint32_t>(f.integer("oversize_body", 0, 41, kMaxBytes));
    } else {
        // The nested object gets its own JsonFields so that errors name the camera, "unknown_link"
        // and the inner key.
        const JsonFields u(f.find("unknown_link"), f.where() + ": \"unknown_link\"");
        u.allow_only({"code", "length"});
        if (!u.has("code"))
            u.fail("code", "required");
        m.kind = TcpMisbehaviour::Kind::UnknownLink;
        m.link_code = json_message_code(u.find("code"), u.where() + ": \"code\"");
        // Without "length" the unit has an empty body.
        m.bytes = static_cast<uint32_t>(u.integer("length", 0, 0, kMaxBytes));
    }
}

} // namespace

// Returns nullopt only when the key is absent; when it is present, unknown keys and out-of-range
// values are rejected before anything is returned.
std::optional<TcpMisbehaviour> parse_tcp_misbehaviour(const JsonFields& camera)
{
    const cJSON* item = camera.find("tcp_misbehave");
    if (!item)
        return std::nullopt;
    const JsonFields f(item, camera.where() + ": \"tcp_misbehave\"");
    f.allow_only({"after_ms", "pause_in_unit_ms", "garbage_bytes", "oversize_body", "unknown_link",
                  "then_event"});
    TcpMisbehaviour m;
    m.after_ms = f.integer("after_ms", 200, 0, kMaxMs);
    // 0 means no event follows; for the pause kind the value instead becomes the param of the
    // split unit itself.
    m.then_event = static_cast<uint32_t>(f.integer("then_event", 0, 0, UINT32_MAX));
    parse_kind(f, m);
    return m;
}

void TcpConnection::misbehave()
{
    // The optional is dereferenced unchecked, so this must only be called for a camera whose
    // settings hold a misbehaviour.
    const TcpMisbehaviour& m = *camera_.settings().misbehave;
    std::vector<uint8_t>& out = stream_.output();
    EventRecord r = record("misbehave");
    switch (m.kind) {
    case TcpMisbehaviour::Kind::Garbage:
        // 'J' never starts the link magic, so no header can be found in it.
        out.insert(out.end(), m.bytes, 'J');
        r.add_text("kind", "garbage").add_int("bytes", m.bytes);
        break;
    case TcpMisbehaviour::Kind::OversizeBody: {
        MessageHeader h;
        h.code = code::kEvent;
        // The body is declared as m.bytes minus kHeaderSize and filled with that many zeros, so
        // header plus body add up to the configured length.
        std::vector<uint8_t>& body = begin_message(h, m.bytes - kHeaderSize);
        body.insert(body.end(), m.bytes - kHeaderSize, 0);
        r.add_text("kind", "oversize_body").add_int("length", m.bytes);
        break;
    }
    case TcpMisbehaviour::Kind::UnknownLink:
        append_link_header(out, m.link_code, 0, m.bytes);
        // The body counts up and wraps through the uint8_t cast: a length of 300 gives 0 to 255,
        // then 0 to 43.
        for (uint32_t i = 0; i < m.bytes; ++i)
            out.push_back(static_cast<uint8_t>(i));
        r.add_text("kind", "unknown_link").add_int("link_code", m.link_code).add_int("length", m.bytes);
        break;
    case TcpMisbehaviour::Kind::PauseInUnit: {
        // The first half of an event unit leaves now, the rest (and everything queued
        // behind it) only after the pause.
        MessageHeader h;
        h.code = code::kEvent;
        h.param = m.then_event;
        begin_message(h, 0);
        // Everything queued before this unit, plus the first half (rounded down) of its two
        // headers, may go out; the rest of its headers waits for resume_output().
        stream_.hold_output(stream_.pending_output() - (kLinkHeaderSize + kHeaderSize) / 2);
        // The timer captures the connection number and the camera rather than this, so if the
        // connection has closed before the pause ends, the lookup fails and nothing runs.
        const uint64_t self = number_;
        TcpCamera* camera = &camera_;
        misbehave_timer_ = ctx_.loop.timers().schedule_after_ms(m.pause_ms, [camera, self] {
            auto it = camera->connections.find(self);
            if (it != camera->connections.end())
                it->second->resume_output();
        });
        r.add_text("kind", "pause_in_unit").add_int("ms", m.pause_ms);
        // Returning here keeps then_event from adding a second unit, since the split unit already
        // carries it.
        write(r);
        flush();
        return;
    }
    }
    // For the other kinds, an ordinary event unit is queued directly behind the broken bytes.
    if (m.then_event) {
        MessageHeader h;
        h.code = code::kEvent;
        h.param = m.then_event;
        begin_message(h, 0);
    }
    write(r);
    flush();
}

void TcpConnection::resume_output()
{
    // 0 marks that no timer is pending; TimerQueue ids start at 1.
    misbehave_timer_ = 0;
    stream_.release_hold();
    flush();
}

} // namespace camsim
