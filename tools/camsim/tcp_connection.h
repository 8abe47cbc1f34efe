// One PC connection to a simulated camera: the login exchange, the link
// units, keepalives and the connection's lifetime.
#pragma once

#include "command_handler.h"
#include "event_record.h"
#include "link_wire.h"
#include "login_check.h"
#include "media_stream.h"
#include "tcp_camera.h"
#include "tcp_stream.h"
#include "timer_queue.h"
#include "wire.h"

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <string>

namespace camsim {

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    TcpConnection(TcpContext& ctx, TcpCamera& camera, uint64_t number, int fd,
                  const struct sockaddr_in& from);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Logs the accept, starts watching the socket and sends the challenge.
    void start();
    // Logs the accept and closes at once: the camera is away.
    void turn_away();

    // Sends a link unit without a body.
    void send_link(uint16_t code, uint16_t value);
    // Sends a 0x1004 unit: the message header and a payload.
    void send_message(const MessageHeader& header, const uint8_t* payload, size_t size);
    // Starts a 0x1004 unit whose `payload_size` payload bytes the caller
    // appends to the returned buffer right away, then calls end_unit().
    std::vector<uint8_t>& begin_message(const MessageHeader& header, size_t payload_size);
    void end_unit();
    size_t pending_output() const { return stream_.pending_output(); }

    // A log line that already names the camera, the connection and the channel.
    EventRecord record(const char* event) const;
    void write(const EventRecord& record) { ctx_.log.write(record); }

    TcpContext& context() { return ctx_; }
    TcpCamera& camera() { return camera_; }
    uint64_t number() const { return number_; }
    bool open() const { return !closed_; }
    bool logged_in() const { return logged_in_; }
    uint16_t channel() const { return channel_; }
    MediaStream* media() { return media_ ? &*media_ : nullptr; }
    CommandHandler& commands() { return commands_; }

    // Ends the connection now, logging `reason`.
    void close(const std::string& reason);
    // Ends it once what is queued has left (a refusal, a hang-up).
    void close_after_output(const std::string& reason);

private:
    void on_socket(short revents);
    void read_input();
    void process_input();
    void handle_unit(const LinkHeader& h, const uint8_t* body, size_t size);
    void log_link(const LinkHeader& h);
    void handle_login(const LinkHeader& h, const uint8_t* body, size_t size);
    uint16_t login_result(const LoginRecord& record, bool decoded, const char*& reason) const;
    void after_login();
    void send_events();
    void schedule_keepalive();
    // The scenario's one misbehaviour (tcp_misbehaviour.cpp) and the end of its pause.
    void misbehave();
    void resume_output();
    // Sends what is queued and watches for writability while some is left.
    void flush();

    TcpContext& ctx_;
    TcpCamera& camera_;
    const uint64_t number_;
    const struct sockaddr_in from_;
    TcpStream stream_;
    std::vector<uint8_t> discarded_; // what is sent after close goes here
    LoginOffer offer_;
    CommandHandler commands_;
    std::optional<MediaStream> media_;
    bool closed_ = false;
    bool close_when_flushed_ = false;
    std::string close_reason_;
    bool logged_in_ = false;
    bool channel_known_ = false;
    uint16_t channel_ = 0;
    bool want_write_ = false;
    TimerQueue::TimerId keepalive_timer_ = 0;
    TimerQueue::TimerId deadline_timer_ = 0; // login time-out, then the forced hang-up
    TimerQueue::TimerId misbehave_timer_ = 0;
    uint64_t keepalives_sent_ = 0;
    uint64_t keepalives_answered_ = 0;
};

} // namespace camsim
