// Stream ring benchmark: a writer thread puts video-sized frames into a device's main stream
// ring through the live video handler while a reader thread takes them out with readFrame,
// beside the same bytes copied twice with plain memcpy (into a buffer and out again) by
// the same two threads handing buffers over under a mutex.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "lxzepl/ZEPLDevice.h"
#include "zepldevice_p.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double fps;
    double mbps;
};

Figures ring_run(size_t frame_size, int frames)
{
    ZEPLDevice dev;
    ZEPLDeviceImpl *d = ZEPLDeviceImpl::of(dev);
    ZEPL_HANDLE handle = reinterpret_cast<ZEPL_HANDLE>(0x1);
    d->streams[0].handle = handle;
    d->streams[0].video_on = true;
    std::vector<uint8_t> data(frame_size, 0x5A);
    std::vector<uint8_t> out(frame_size + 64);
    std::atomic<int> read{0};
    auto start = Clock::now();
    std::thread reader([&] {
        auto *h = reinterpret_cast<_tag_wqp_frame_header *>(out.data());
        while (read.load() < frames) {
            if (dev.readFrame(MainStream, h, out.size(), 1000) == LXt_Success)
                read++;
            else
                break;
        }
    });
    wqp_video_frame_s f = {};
    f.data = data.data();
    f.length = (uint32_t)frame_size;
    for (int i = 0; i < frames; ++i) {
        // Back off while the ring is nearly full, as a camera's pace would.
        while (d->streams[0].ring->freeSpace() < frame_size + 64)
            std::this_thread::yield();
        d->onLiveVideoData(handle, &f);
    }
    reader.join();
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    d->streams[0].handle = nullptr;
    return {read.load() / s, read.load() * (double)frame_size / 1e6 / s};
}

Figures memcpy_run(size_t frame_size, int frames)
{
    std::vector<uint8_t> data(frame_size, 0x5A), slot(frame_size), out(frame_size);
    std::mutex lock;
    std::condition_variable cv;
    bool full = false;
    auto start = Clock::now();
    std::thread reader([&] {
        for (int i = 0; i < frames; ++i) {
            std::unique_lock<std::mutex> g(lock);
            cv.wait(g, [&] { return full; });
            memcpy(out.data(), slot.data(), frame_size);
            full = false;
            cv.notify_all();
        }
    });
    for (int i = 0; i < frames; ++i) {
        std::unique_lock<std::mutex> g(lock);
        cv.wait(g, [&] { return !full; });
        memcpy(slot.data(), data.data(), frame_size);
        full = true;
        cv.notify_all();
    }
    reader.join();
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    return {frames / s, frames * (double)frame_size / 1e6 / s};
}

} // namespace

int main()
{
    printf("%-28s %14s %12s %14s %12s\n", "frame size", "ring fps", "ring MB/s", "memcpy fps", "memcpy MB/s");
    for (size_t size : {4096u, 50000u, 250000u}) {
        int frames = (int)(2000000000u / (size * 4) + 500);
        Figures r = ring_run(size, frames);
        Figures m = memcpy_run(size, frames);
        printf("%-28zu %14.0f %12.0f %14.0f %12.0f\n", size, r.fps, r.mbps, m.fps, m.mbps);
    }
    return 0;
}
