// Non-blocking IPv4 UDP socket wrapper.
#include "udp_socket.h"

#include "ipv4.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace camsim {

// Closing here is harmless on a moved-from or never-opened object, because close() skips a
// descriptor of -1.
UdpSocket::~UdpSocket() { close(); }

// The source is left holding -1, so its destructor closes nothing and the descriptor has exactly
// one owner.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_))
{
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    // Without this guard, a self-move would close our own descriptor and then take back the -1
    // that close() left, losing the socket.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::move(other.error_);
    }
    return *this;
}

void UdpSocket::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 keeps a second close(), or a later open(), from closing a descriptor number
    // the system may have reused.
    fd_ = -1;
}

bool UdpSocket::fail(const std::string& what)
{
    // errno is read at once, before other calls can change it; returning false lets callers write
    // `call() == 0 || fail(...)`.
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool UdpSocket::open()
{
    // Reopening drops any earlier socket first, so calling open() twice does not leak a
    // descriptor.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd_ >= 0 || fail("socket()");
}

bool UdpSocket::set_reuse_address()
{
    const int on = 1;
    return ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 ||
           fail("SO_REUSEADDR");
}

bool UdpSocket::set_broadcast()
{
    const int on = 1;
    return ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 ||
           fail("SO_BROADCAST");
}

bool UdpSocket::set_buffer_sizes(int send_bytes, int receive_bytes)
{
    if (::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &send_bytes, sizeof send_bytes) != 0)
        return fail("SO_SNDBUF");
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_bytes, sizeof receive_bytes) != 0)
        return fail("SO_RCVBUF");
    return true;
}

bool UdpSocket::bind(struct in_addr addr, uint16_t port)
{
    const struct sockaddr_in sa = make_sockaddr(addr, port);
    return ::bind(fd_, reinterpret_cast<const struct sockaddr*>(&sa), sizeof sa) == 0 ||
           fail("bind " + endpoint_text(sa));
}

bool UdpSocket::join_multicast(struct in_addr group, struct in_addr interface_addr)
{
    struct ip_mreq mreq {};
    mreq.imr_multiaddr = group;
    mreq.imr_interface = interface_addr;
    // EADDRINUSE means the group is already joined on that interface, so it counts as success.
    if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0 ||
        errno == EADDRINUSE)
        return true;
    return fail("join " + ipv4_text(group) + " on " + ipv4_text(interface_addr));
}

UdpSocket::Receive UdpSocket::receive(uint8_t* buffer, size_t capacity,
                                      struct sockaddr_in& from, size_t& size)
{
    socklen_t len = sizeof from;
    // With MSG_TRUNC the return value is the datagram's full length even when it is cut. For
    // example, a 2000-byte datagram with a 1500-byte capacity gives size 2000 and keeps 1500
    // bytes.
    const ssize_t n = ::recvfrom(fd_, buffer, capacity, MSG_TRUNC,
                                 reinterpret_cast<struct sockaddr*>(&from), &len);
    if (n >= 0) {
        size = static_cast<size_t>(n);
        return Receive::Datagram;
    }
    // None of these is an error: the non-blocking socket had nothing queued, or the call was
    // interrupted, so the caller polls again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return Receive::Nothing;
    fail("recvfrom");
    return Receive::Error;
}

bool UdpSocket::send_to(const uint8_t* data, size_t size, const struct sockaddr_in& to)
{
    const ssize_t n = ::sendto(fd_, data, size, 0, reinterpret_cast<const struct sockaddr*>(&to),
                               sizeof to);
    if (n < 0)
        return fail("sendto " + endpoint_text(to));
    // A partial send is reported as a failure, but errno says nothing about it, so the message is
    // built by hand.
    if (static_cast<size_t>(n) != size) {
        error_ = "sendto " + endpoint_text(to) + ": sent " + std::to_string(n) + " of " +
                 std::to_string(size) + " bytes";
        return false;
    }
    return true;
}

} // namespace camsim
