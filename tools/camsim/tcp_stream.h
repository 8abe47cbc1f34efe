// A non-blocking accepted TCP socket with its input and output buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

// The event loop owns the waiting: read_some() and flush() never block, and
// what the socket cannot take yet stays queued in the output buffer.
class TcpStream {
public:
    explicit TcpStream(int fd) : fd_(fd) {}
    ~TcpStream() { close(); }
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    void close();

    enum class ReadStatus { Data, Nothing, Closed, Error };
    // One recv() of up to `max_bytes` appended to the input.
    ReadStatus read_some(size_t max_bytes);

    const uint8_t* input() const { return in_.data() + in_start_; }
    size_t input_size() const { return in_end_ - in_start_; }
    void consume(size_t count);

    // Units are appended here directly (no intermediate copy), then flush().
    std::vector<uint8_t>& output();
    size_t pending_output() const { return out_.size() - out_sent_; }
    // Sends what the socket takes now; false on a socket error.
    bool flush();
    // Holds back everything but the next `sendable` pending bytes until release_hold().
    void hold_output(size_t sendable);
    void release_hold();

    const std::string& error() const { return error_; }

private:
    bool fail(const char* what);

    int fd_;
    std::vector<uint8_t> in_;
    size_t in_start_ = 0;
    size_t in_end_ = 0;
    std::vector<uint8_t> out_;
    size_t out_sent_ = 0;
    size_t hold_at_ = SIZE_MAX; // output offset flushing stops at while held
    std::string error_;
};

} // namespace camsim
