/*
 * streamring.h - a byte ring for one live stream: a power-of-two data area with free-running
 * write and read counts and its own lock. One writer (the library's stream thread) and one
 * reader (the video consumer) keep each frame's bytes together by holding the lock across a
 * whole frame.
 */
#pragma once

#include <mutex>
#include <cstdint>

class StreamRing {
public:
    // The requested size rounded up to a power of two (0 gives 2); null when memory ran out
    // (after "failed to malloc memory" on standard error).
    static StreamRing *create(uint32_t size);
    ~StreamRing();
    StreamRing(const StreamRing &) = delete;
    StreamRing &operator=(const StreamRing &) = delete;

    uint32_t capacity() const { return capacity_; }
    // Copies what fits; returns the count written. Caller holds the lock.
    uint32_t write(const void *data, uint32_t length);
    // Copies what is stored, up to length; returns the count read. Caller holds the lock.
    uint32_t read(void *out, uint32_t length);
    uint32_t freeSpace() const { return capacity_ - (write_ - read_); }
    uint32_t used() const { return write_ - read_; }
    void clear() { write_ = read_ = 0; }
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    StreamRing(uint8_t *data, uint32_t capacity) : data_(data), capacity_(capacity) {}
    uint8_t *data_;
    uint32_t capacity_;
    uint32_t write_ = 0;
    uint32_t read_ = 0;
    std::mutex mutex_;
};
