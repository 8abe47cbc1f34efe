// A non-blocking listening TCP socket bound to one camera's address.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace camsim {

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // False with error() naming the step and the address.
    bool listen(struct in_addr addr, uint16_t port);

    enum class Accept { Connection, Nothing, Error };
    // A new non-blocking socket in `fd`, the PC's address in `from`.
    Accept accept(int& fd, struct sockaddr_in& from);

    int fd() const { return fd_; }
    const std::string& error() const { return error_; }
    // errno of the last failed step.
    int last_errno() const { return errno_; }

private:
    bool fail(const std::string& what);

    int fd_ = -1;
    int errno_ = 0;
    std::string error_;
};

} // namespace camsim
