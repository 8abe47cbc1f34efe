// mp4_file_out.h: the recording's file, written with plain POSIX calls through a buffer of
// our own, so that every write, flush, seek and close is checked and the first failure is
// kept (with its errno) instead of being lost in a stdio buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace skorel::mp4 {

class FileOut {
public:
    FileOut() = default;
    ~FileOut();
    FileOut(const FileOut &) = delete;
    FileOut &operator=(const FileOut &) = delete;

    // Creates (truncates) the file. False with errno_value() set when it cannot.
    bool open(const char *path, size_t buffer_size);
    // Appends bytes at the end (buffered). Nothing happens after a failure.
    void append(const uint8_t *data, size_t size);
    // Hands the buffered bytes to the kernel (they survive the process being killed).
    void flush();
    // Overwrites bytes already in the file (after a flush of what is buffered).
    void write_at(uint64_t pos, const uint8_t *data, size_t size);
    // Flushes and closes; the result is the first failure (0 when none).
    int close();

    // File offset of the next appended byte.
    uint64_t position() const { return position_; }
    bool failed() const { return error_ != 0; }
    // errno of the first failure (0 when none).
    int errno_value() const { return error_; }
    // What failed first ("write", "seek", "close", ...), or "" when nothing did.
    const char *failed_call() const { return failed_call_; }

private:
    void fail(const char *call, int err);
    bool write_all(const uint8_t *data, size_t size);

    int fd_ = -1;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    uint64_t position_ = 0;   // logical end of the file
    uint64_t fd_offset_ = 0;  // where the descriptor's offset stands
    int error_ = 0;
    const char *failed_call_ = "";
};

} // namespace skorel::mp4
