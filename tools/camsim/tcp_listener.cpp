// Listening socket of a simulated camera.
#include "tcp_listener.h"

#include "ipv4.h"

#include <cerrno>
#include <cstring>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace camsim {

namespace {

// Many PCs' connections may arrive at once when a batch logs in to every
// camera; the kernel caps this at its own somaxconn.
constexpr int kBacklog = 512;

} // namespace

TcpListener::~TcpListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TcpListener::fail(const std::string& what)
{
    errno_ = errno;
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool TcpListener::listen(struct in_addr addr, uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return fail("socket()");
    // A restarted camsim must not wait for the previous run's TIME_WAIT.
    const int on = 1;
    if (::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail("SO_REUSEADDR");
    const struct sockaddr_in sa = make_sockaddr(addr, port);
    if (::bind(fd_, reinterpret_cast<const struct sockaddr*>(&sa), sizeof sa) != 0)
        return fail("bind " + endpoint_text(sa));
    if (::listen(fd_, kBacklog) != 0)
        return fail("listen " + endpoint_text(sa));
    return true;
}

TcpListener::Accept TcpListener::accept(int& fd, struct sockaddr_in& from)
{
    socklen_t len = sizeof from;
    fd = ::accept4(fd_, reinterpret_cast<struct sockaddr*>(&from), &len,
                   SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        // Small units (answers, keepalives) must not wait for more data.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return Accept::Connection;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
        return Accept::Nothing;
    fail("accept");
    return Accept::Error;
}

} // namespace camsim
