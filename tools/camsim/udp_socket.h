// Owning wrapper around a non-blocking IPv4 UDP socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/types.h>

namespace camsim {

// Every setup step returns false and leaves a description in error() that
// names the step and the address, because these failures end the program and
// the message is all the test fixture gets to see.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool open();
    bool set_reuse_address();
    bool set_broadcast();
    bool set_buffer_sizes(int send_bytes, int receive_bytes);
    bool bind(struct in_addr addr, uint16_t port);
    // Joining the same group twice on one interface is not an error here:
    // several camera addresses usually share an interface.
    bool join_multicast(struct in_addr group, struct in_addr interface_addr);

    enum class Receive { Datagram, Nothing, Error };
    // Receives one datagram. `size` is its full size, which exceeds
    // `capacity` when the datagram did not fit (only `capacity` bytes kept).
    Receive receive(uint8_t* buffer, size_t capacity, struct sockaddr_in& from, size_t& size);
    // True when the whole datagram went out.
    bool send_to(const uint8_t* data, size_t size, const struct sockaddr_in& to);

    int fd() const { return fd_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    void close();

    int fd_ = -1;
    std::string error_;
};

} // namespace camsim
