// Buffered non-blocking TCP stream.
#include "tcp_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace camsim {

namespace {

// Sent data is dropped from the front of the output buffer only once this
// much has gone out, so a stream of small units does not memmove per send.
constexpr size_t kOutputCompactBytes = 256 * 1024;

} // namespace

// It can be called more than once; after the first call fd_ is -1 and nothing is closed again.
void TcpStream::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TcpStream::fail(const char* what)
{
    error_ = std::string(what) + ": " + std::strerror(errno);
    return false;
}

// Makes room for max_bytes after in_end_, first by sliding the unread bytes to the front, then by
// growing the buffer.
TcpStream::ReadStatus TcpStream::read_some(size_t max_bytes)
{
    // When everything has been consumed, both offsets reset to 0 without copying.
    if (in_start_ == in_end_) {
        in_start_ = in_end_ = 0;
    } else if (in_.size() - in_end_ < max_bytes && in_start_ > 0) {
        // Move the unread tail to the front before growing.
        std::memmove(in_.data(), in_.data() + in_start_, in_end_ - in_start_);
        // Example: size 4096, start 1000, end 4000 and max 512 leaves only 96 bytes free, so 3000
        // bytes move to the front, end becomes 3000, and the 1096 free bytes need no resize.
        in_end_ -= in_start_;
        in_start_ = 0;
    }
    if (in_.size() - in_end_ < max_bytes)
        in_.resize(std::max(in_.size() * 2, in_end_ + max_bytes));

    const ssize_t n = ::recv(fd_, in_.data() + in_end_, max_bytes, 0);
    if (n > 0) {
        in_end_ += static_cast<size_t>(n);
        return ReadStatus::Data;
    }
    // A zero-byte recv means the peer has shut down its side.
    if (n == 0)
        return ReadStatus::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return ReadStatus::Nothing;
    fail("recv");
    return ReadStatus::Error;
}

// The count is clamped to the unread size, so consuming too much empties the input instead of
// passing in_end_.
void TcpStream::consume(size_t count)
{
    in_start_ += std::min(count, input_size());
}

std::vector<uint8_t>& TcpStream::output()
{
    // Sent bytes are dropped only when everything has gone out or at least 256 KiB has gone;
    // hold_at_ moves back by the same amount so it still marks the same byte.
    if (out_sent_ == out_.size() || out_sent_ >= kOutputCompactBytes) {
        if (hold_at_ != SIZE_MAX)
            hold_at_ -= out_sent_;
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(out_sent_));
        out_sent_ = 0;
    }
    return out_;
}

bool TcpStream::flush()
{
    // While output is held, sending stops at hold_at_ even if more is queued.
    const size_t limit = std::min(out_.size(), hold_at_);
    while (fd_ >= 0 && out_sent_ < limit) {
        // MSG_NOSIGNAL makes a peer that has gone away produce an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd_, out_.data() + out_sent_, limit - out_sent_, MSG_NOSIGNAL);
        if (n > 0) {
            out_sent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The socket is full: the rest stays queued for the next flush().
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // A zero return or any other errno is reported as a send failure.
        return fail("send");
    }
    return true;
}

void TcpStream::hold_output(size_t sendable)
{
    // hold_at_ is an absolute offset into out_, counted from the bytes already sent.
    hold_at_ = out_sent_ + sendable;
}

void TcpStream::release_hold()
{
    hold_at_ = SIZE_MAX;
}

} // namespace camsim
