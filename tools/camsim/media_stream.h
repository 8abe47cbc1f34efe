// The live media of one connection on a media channel: the encoder report,
// then video and audio frames paced by timers while the PC wants them.
#pragma once

#include "event_record.h"
#include "media_clips.h"
#include "mono_clock.h"
#include "timer_queue.h"

#include <cstdint>

namespace camsim {

class TcpConnection;

class MediaStream {
public:
    MediaStream(TcpConnection& conn, const MediaSource& source);
    ~MediaStream() { stop(); }
    MediaStream(const MediaStream&) = delete;
    MediaStream& operator=(const MediaStream&) = delete;

    // The class 0x12 report, sent once right after login.
    void send_report();
    // The PC's media control bits: bit 0 video, bit 1 audio. Nothing flows
    // before the first 0x1005, which the PC sends right after its login.
    void set_bits(uint16_t bits);
    // The next video frame is the clip's first key frame (I-frame request).
    void restart_at_key();
    // Cancels the timers for good; the connection is closing.
    void stop();
    void add_counts(EventRecord& r) const;

private:
    void start_video();
    void start_audio();
    void video_tick();
    void audio_tick();
    void send_video_unit();
    void send_audio_frame();
    // Frames are skipped rather than queued without bound when the PC reads
    // slower than the camera sends.
    bool has_room() const;
    uint64_t timestamp_ms(Clock::time_point t) const;

    TcpConnection& conn_;
    const MediaSource& source_;
    const Clock::duration video_period_;
    uint16_t bits_ = 0;
    TimerQueue::TimerId video_timer_ = 0;
    TimerQueue::TimerId audio_timer_ = 0;
    Clock::time_point video_next_{};
    Clock::time_point audio_next_{};
    size_t unit_ = 0;
    size_t first_key_ = 0;
    size_t audio_offset_ = 0;
    uint32_t video_sequence_ = 0;
    bool need_key_ = false; // a frame was skipped: resume at a key frame
    uint64_t video_frames_ = 0;
    uint64_t audio_frames_ = 0;
    uint64_t skipped_frames_ = 0;
};

} // namespace camsim
