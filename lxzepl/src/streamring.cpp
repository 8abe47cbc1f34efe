/*
 * streamring.cpp - the stream ring's copies around the wrap, its frame count and the
 * reader's wake.
 */
#include "streamring.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Capacity doubles from 2 until it reaches size or 2^31, so a request of 1000 gives 1024; a power
// of two lets positions come from masking the free-running counts.
StreamRing *StreamRing::create(uint32_t size)
{
    uint32_t capacity = 2;
    while (capacity < size && capacity < 0x80000000u)
        capacity <<= 1;
    uint8_t *data = static_cast<uint8_t *>(malloc(capacity));
    // The ring is built only when the data area was allocated; if either step fails, the area (or
    // null) is freed and null is returned.
    StreamRing *ring = data ? new (std::nothrow) StreamRing(data, capacity) : nullptr;
    if (!ring) {
        free(data);
        fprintf(stderr, "failed to malloc memory\n");
    }
    return ring;
}

StreamRing::~StreamRing()
{
    free(data_);
}

uint32_t StreamRing::write(const void *data, uint32_t length)
{
    uint32_t n = length < freeSpace() ? length : freeSpace();
    uint32_t at = write_ & (capacity_ - 1);
    // Copies up to the end of the area, then the rest from its start: with capacity 8, position 6
    // and 5 bytes, 2 go at 6-7 and 3 at 0-2.
    uint32_t first = n < capacity_ - at ? n : capacity_ - at;
    const uint8_t *src = static_cast<const uint8_t *>(data);
    // A null source reserves the bytes as zeros.
    if (src) {
        memcpy(data_ + at, src, first);
        memcpy(data_, src + first, n - first);
    } else {
        memset(data_ + at, 0, first);
        memset(data_, 0, n - first);
    }
    write_ += n;
    return n;
}

uint32_t StreamRing::read(void *out, uint32_t length)
{
    uint32_t n = length < used() ? length : used();
    uint32_t at = read_ & (capacity_ - 1);
    uint32_t first = n < capacity_ - at ? n : capacity_ - at;
    uint8_t *dst = static_cast<uint8_t *>(out);
    memcpy(dst, data_ + at, first);
    memcpy(dst + first, data_, n - first);
    return advanceRead(n);
}

uint32_t StreamRing::skip(uint32_t length)
{
    return advanceRead(length < used() ? length : used());
}

uint32_t StreamRing::advanceRead(uint32_t n)
{
    read_ += n;
    // An emptied ring restarts both counts at 0, so the next write lands at the start of the area.
    if (read_ == write_)
        read_ = write_ = 0;
    return n;
}

void StreamRing::frameWritten()
{
    ++frames_;
    frame_added_.notify_one();
}

bool StreamRing::takeFrame(Guard &guard, int timeout_ms)
{
    // A negative time-out is taken as 0, which only checks for a frame or a wake.
    frame_added_.wait_for(guard, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                          [this] { return frames_ > 0 || woken_; });
    const bool woken = woken_;
    woken_ = false;
    // A pending wake wins over a waiting frame, which stays counted for the next call.
    if (woken || frames_ == 0)
        return false;
    --frames_;
    return true;
}

void StreamRing::wakeReader()
{
    woken_ = true;
    frame_added_.notify_all();
}
