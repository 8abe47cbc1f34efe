// mp4_file_out.cpp: checked POSIX file output with our own append buffer.
#include "mp4_file_out.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "skorel_log.h"

namespace skorel::mp4 {

FileOut::~FileOut()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileOut::open(const char *path, size_t buffer_size)
{
    // O_RDWR with O_TRUNC: the file starts empty, and write_at can later seek back and rewrite
    // earlier bytes through the same descriptor.
    fd_ = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = errno;
        failed_call_ = "open";
        return false;
    }
    // nothrow new reports a failed allocation as ENOMEM instead of throwing; the descriptor stays
    // open until close() or the destructor.
    buffer_.reset(new (std::nothrow) uint8_t[buffer_size]);
    if (!buffer_) {
        error_ = ENOMEM;
        failed_call_ = "malloc";
        return false;
    }
    capacity_ = buffer_size;
    return true;
}

void FileOut::fail(const char *call, int err)
{
    // Only the first failure is kept and logged; later ones return here, and an errno of 0 is
    // stored as EIO so failed() still turns true.
    if (error_ != 0)
        return;
    error_ = err != 0 ? err : EIO;
    failed_call_ = call;
    skorel_log_plain("mp4 file %s failed: %s\n", call, std::strerror(error_));
}

bool FileOut::write_all(const uint8_t *data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        // A write interrupted by a signal is retried; a partial write advances data and the
        // offset, and the loop goes on.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes makes no progress: report it as no room.
            fail("write", n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        fd_offset_ += static_cast<uint64_t>(n);
    }
    return true;
}

void FileOut::flush()
{
    if (error_ != 0 || used_ == 0)
        return;
    // The buffer holds the used_ bytes just before position_; e.g. position_ 5000 with used_ 1000
    // writes at 4000, seeking there first if write_at moved the descriptor.
    uint64_t start = position_ - used_;
    if (fd_offset_ != start) {
        if (::lseek(fd_, static_cast<off_t>(start), SEEK_SET) < 0) {
            fail("seek", errno);
            return;
        }
        fd_offset_ = start;
    }
    size_t n = used_;
    // used_ is cleared before writing, so after a failed write the buffered bytes are gone and
    // error_ stops all later output.
    used_ = 0;
    write_all(buffer_.get(), n);
}

void FileOut::append(const uint8_t *data, size_t size)
{
    if (error_ != 0 || size == 0)
        return;
    position_ += size;
    if (size <= capacity_ - used_) {
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
        return;
    }
    // Fill the buffer, write it, then write large pieces directly.
    size_t room = capacity_ - used_;
    std::memcpy(buffer_.get() + used_, data, room);
    used_ += room;
    data += room;
    size -= room;
    position_ -= size; // flush() computes the buffer's start from the end
    flush();
    position_ += size;
    if (error_ != 0)
        return;
    // A remainder at least as large as the buffer goes straight to the file; a smaller one starts
    // the emptied buffer.
    if (size >= capacity_) {
        write_all(data, size);
        return;
    }
    std::memcpy(buffer_.get(), data, size);
    used_ = size;
}

void FileOut::write_at(uint64_t pos, const uint8_t *data, size_t size)
{
    // Everything appended reaches the file before the descriptor moves; afterwards fd_offset_ no
    // longer matches, so the next flush seeks back to the end.
    flush();
    if (error_ != 0)
        return;
    if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) {
        fail("seek", errno);
        return;
    }
    fd_offset_ = pos;
    write_all(data, size);
}

int FileOut::close()
{
    flush();
    if (fd_ >= 0) {
        int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0)
            fail("close", errno);
    }
    // The result is the first failure over the file's whole life, not only one from this call.
    return error_;
}

} // namespace skorel::mp4
