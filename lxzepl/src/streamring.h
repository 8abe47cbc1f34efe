/*
 * streamring.h - a byte ring for one live stream: a power-of-two data area with free-running
 * write and read counts, a count of the whole frames it holds, and its own lock. One writer
 * (the library's stream thread) and one reader (the video consumer) keep each frame's bytes
 * together by holding the lock across a whole frame.
 *
 * The frame count lives under the ring's own lock instead of in a counting semaphore: a
 * semaphore with a ceiling loses counts during a reader stall and leaves the reader behind
 * the ring for good, while a plain count can never disagree with the bytes it describes.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class StreamRing {
public:
    // The requested size rounded up to a power of two (0 gives 2); null when memory ran out
    // (after "failed to malloc memory" on standard error).
    static StreamRing *create(uint32_t size);
    ~StreamRing();
    StreamRing(const StreamRing &) = delete;
    StreamRing &operator=(const StreamRing &) = delete;

    using Guard = std::unique_lock<std::mutex>;
    // Holds the ring's lock until the guard goes; every call below expects it held.
    Guard hold() { return Guard(mutex_); }

    uint32_t capacity() const { return capacity_; }
    // Copies what fits; returns the count written.
    uint32_t write(const void *data, uint32_t length);
    // Copies what is stored, up to length; returns the count read.
    uint32_t read(void *out, uint32_t length);
    // Drops up to length stored bytes unread; returns the count dropped.
    uint32_t skip(uint32_t length);
    uint32_t freeSpace() const { return capacity_ - (write_ - read_); }
    uint32_t used() const { return write_ - read_; }
    // Forgets every byte and every frame, and a pending wake.
    void clear()
    {
        write_ = read_ = 0;
        frames_ = 0;
        woken_ = false;
    }

    // One more whole frame was written; wakes a waiting reader.
    void frameWritten();
    // Waits up to timeout_ms (releasing the lock meanwhile) for a whole frame and takes it
    // off the count; false on time-out, or at once after wakeReader(). The frame's bytes are
    // then read under the same hold.
    bool takeFrame(Guard &guard, int timeout_ms);
    // Ends the reader's current or next wait in takeFrame without a frame (once), so a
    // reader that is told to stop from another thread need not wait out its time-out.
    void wakeReader();
    uint64_t frames() const { return frames_; }

private:
    StreamRing(uint8_t *data, uint32_t capacity) : data_(data), capacity_(capacity) {}
    uint32_t advanceRead(uint32_t n);
    uint8_t *data_;
    uint32_t capacity_;
    uint32_t write_ = 0;
    uint32_t read_ = 0;
    uint64_t frames_ = 0;
    bool woken_ = false;
    std::mutex mutex_;
    std::condition_variable frame_added_;
};
