// Listeners and accepted connections of every simulated camera.
#include "tcp_service.h"

#include "ipv4.h"
#include "tcp_connection.h"

#include <cerrno>
#include <cstdio>

namespace camsim {

namespace {

// Connections accepted per wake-up, so a burst of logins cannot hold up
// keepalives and answers on the connections already open.
constexpr int kMaxAcceptsPerWake = 32;
// How long a listener stops being watched after a descriptor or memory shortage.
constexpr int64_t kListenerPauseMs = 100;

} // namespace

// Only the reference to the cameras is kept; nothing listens until start().
TcpService::TcpService(TcpContext ctx, std::vector<Camera>& cameras)
    : ctx_(ctx), source_(cameras)
{
}

TcpService::~TcpService()
{
    // Each listener is unwatched before the camera's connections are cleared, which destroys the
    // connections while the loop is still alive.
    for (auto& camera : cameras_) {
        ctx_.loop.unwatch(camera->listener.fd());
        camera->connections.clear();
    }
}

// Stops at the first camera that fails, so cameras set up before it stay listening and watched
// until the destructor runs.
bool TcpService::start()
{
    cameras_.reserve(source_.size());
    for (Camera& c : source_) {
        cameras_.push_back(std::make_unique<TcpCamera>(c));
        TcpCamera& camera = *cameras_.back();
        if (!load_media(camera) || !listen(camera))
            return false;
    }
    return true;
}

bool TcpService::load_media(TcpCamera& camera)
{
    const TcpSettings& s = camera.settings();
    if (!media_.load(s.main_media, camera.main_media) ||
        !media_.load(s.sub_media, camera.sub_media)) {
        error_ = "camera " + camera.serial() + ": media: " + media_.error();
        return false;
    }
    return true;
}

bool TcpService::listen(TcpCamera& camera)
{
    const std::string& ip = camera.camera.config().net.address;
    struct in_addr addr {};
    if (!parse_ipv4(ip, addr) ||
        !camera.listener.listen(addr, static_cast<uint16_t>(camera.camera.config().tcp_port))) {
        error_ = "camera " + camera.serial() + ": TCP listener: " + camera.listener.error();
        return false;
    }
    // Capturing &camera is valid because each TcpCamera lives on the heap behind a unique_ptr and
    // does not move when cameras_ grows.
    ctx_.loop.watch(camera.listener.fd(), POLLIN, [this, &camera](short) { on_acceptable(camera); });
    return true;
}

void TcpService::on_acceptable(TcpCamera& camera)
{
    // Connections beyond the limit stay in the backlog; the listener is still readable, so the
    // next loop pass accepts them.
    for (int i = 0; i < kMaxAcceptsPerWake; ++i) {
        int fd = -1;
        struct sockaddr_in from {};
        switch (camera.listener.accept(fd, from)) {
        case TcpListener::Accept::Nothing:
            return;
        case TcpListener::Accept::Error:
        {
            std::fprintf(stderr, "camsim: camera %s: %s\n", camera.serial().c_str(),
                         camera.listener.error().c_str());
            const int e = camera.listener.last_errno();
            // Only shortages pause the listener; any other error is logged and accepting resumes
            // on the next readiness.
            if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM)
                pause_listener(camera);
            return;
        }
        case TcpListener::Accept::Connection:
            break;
        }
        // Numbers only grow per camera, so a number never refers to a later connection; the
        // misbehave timer relies on this when it looks a connection up.
        const uint64_t number = camera.next_number++;
        auto conn = std::make_shared<TcpConnection>(ctx_, camera, number, fd, from);
        camera.connections.emplace(number, conn);
        // An away camera still accepts the socket and then turns the connection away instead of
        // starting it.
        if (camera.camera.away())
            conn->turn_away();
        else
            conn->start();
    }
}

void TcpService::pause_listener(TcpCamera& camera)
{
    const int fd = camera.listener.fd();
    // With no events requested, a connection waiting in the backlog cannot wake poll(); after
    // kListenerPauseMs, POLLIN is requested again on the same descriptor.
    ctx_.loop.set_events(fd, 0);
    ctx_.loop.timers().schedule_after_ms(kListenerPauseMs,
                                         [this, fd] { ctx_.loop.set_events(fd, POLLIN); });
}

} // namespace camsim
