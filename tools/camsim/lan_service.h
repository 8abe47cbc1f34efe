// The cameras' LAN side: search and pre-login commands over UDP.
#pragma once

#include "camera.h"
#include "event_log.h"
#include "event_loop.h"
#include "udp_socket.h"
#include "wire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <random>
#include <string>
#include <vector>

namespace camsim {

constexpr uint16_t kBroadcastPort = 38600;
constexpr uint16_t kMulticastPort = 38601;
constexpr const char* kMulticastGroup = "239.255.255.250";

// One shared socket per path receives for all cameras (the kernel hands a
// datagram to one socket, and tests want one log line per datagram); each
// camera answers through its own socket so the source address is its own.
class LanService {
public:
    LanService(EventLoop& loop, EventLog& log, std::vector<Camera>& cameras,
               std::mt19937_64& rng);

    // Binds every socket and starts watching; false with error() set.
    bool start();
    const std::string& error() const { return error_; }

private:
    // What a camera will send once its answer delay has passed.
    struct PendingAnswer {
        size_t camera = 0;
        struct sockaddr_in to {};
        const char* path = "";
        uint16_t code = 0;
        uint16_t result = kResultOk;
        uint64_t token = 0;
        // Runs when the answer goes out with result 100: the camera's state
        // changes only when it reports success.
        std::function<void(Camera&)> on_success;
    };

    bool open_receivers();
    bool open_multicast_receiver();
    bool open_camera_sockets();

    void on_readable(UdpSocket& socket, const char* path);
    void handle_datagram(const uint8_t* data, size_t size, size_t kept,
                         const struct sockaddr_in& from, const char* path);
    void log_request(const DecodedMessage& m, const uint8_t* data, size_t size,
                     const struct sockaddr_in& from, const char* path);
    void dispatch(const DecodedMessage& m, const struct sockaddr_in& from, const char* path);
    void dispatch_set_network(const DecodedMessage& m, PendingAnswer answer);
    // Sends every forger's answer to a request with a token at once.
    void send_forgeries(const DecodedMessage& m, const struct sockaddr_in& from, const char* path);
    // The PC socket a request came from, on the path named; false when none was seen yet.
    bool pc_endpoint(const char* path, const struct in_addr& pc, struct sockaddr_in& out) const;

    // Queues the answer of one camera unless the camera drops this code or
    // is away.
    void queue_answer(size_t camera, uint16_t request_code, PendingAnswer answer);
    void send_answer(const PendingAnswer& answer);
    // Where an answer of this camera goes: the asker, or its port on the
    // limited broadcast address when the camera answers by broadcast.
    struct sockaddr_in answer_destination(const Camera& c, const struct sockaddr_in& to) const;
    int64_t pick_delay_ms(const DelayRange& range);

    EventLoop& loop_;
    EventLog& log_;
    std::vector<Camera>& cameras_;
    std::mt19937_64& rng_;
    UdpSocket broadcast_;
    UdpSocket multicast_;
    std::vector<uint8_t> buffer_;
    // Last PC socket seen per path and PC address, for forgeries sent to the other path.
    std::map<std::string, std::map<uint32_t, struct sockaddr_in>> pc_sockets_;
    std::string error_;
};

} // namespace camsim
