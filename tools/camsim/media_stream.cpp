// Timer-paced media frames of one connection.
#include "media_stream.h"

#include "byte_io.h"
#include "media_frames.h"
#include "tcp_codes.h"
#include "tcp_connection.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace camsim {

namespace {

// Queued bytes above which frames are skipped (about a second of video at
// the bit rates the tests use).
constexpr size_t kMaxMediaBacklog = 1024 * 1024;
// After a stall the stream catches up by at most this many frames, then
// re-anchors its clock instead of bursting.
constexpr int kMaxCatchUpFrames = 5;

// The period is 1e9 / fps nanoseconds, truncated: 25 fps gives 40 ms, and 30 fps gives 33333333
// ns.
Clock::duration frame_period(int fps)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1000000000LL / fps));
}

// The deadline moves one period per frame, so after a short stall the timer fires at once for each
// missed frame. Once more than five periods are missed it jumps to now. Example with a 40 ms
// period: next 1000 and now 1300 gives 1040, and 1040 + 200 < 1300, so next becomes 1300.
void advance_deadline(Clock::time_point& next, Clock::duration period)
{
    next += period;
    const Clock::time_point now = Clock::now();
    if (next + kMaxCatchUpFrames * period < now)
        next = now;
}

} // namespace

// If the clip has no key unit, first_key_ stays 0. `source` is held by reference and must outlive
// the stream.
MediaStream::MediaStream(TcpConnection& conn, const MediaSource& source)
    : conn_(conn), source_(source), video_period_(frame_period(source.settings.fps))
{
    if (source_.video) {
        const auto& units = source_.video->units;
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i].key) {
                first_key_ = i;
                break;
            }
        }
    }
}

// A scenario answer text for the report code replaces the built report. The notify record logs the
// full payload either way.
void MediaStream::send_report()
{
    const auto& texts = conn_.camera().settings().answer_texts;
    const auto it = texts.find(code::kEncoderReport);
    const std::string text =
        it != texts.end() ? it->second : encoder_report_json(source_.settings);
    MessageHeader h;
    h.code = code::kEncoderReport;
    conn_.send_message(h, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EventRecord r = conn_.record("notify");
    r.add_int("code", h.code)
        .add_int("length", static_cast<int64_t>(text.size()))
        .add_text("payload", text);
    conn_.write(r);
}

// Only bits 0 and 1 count, and a call that changes neither is not logged. bits_ is updated before
// a stream starts because each tick checks it before rescheduling.
void MediaStream::set_bits(uint16_t bits)
{
    bits &= 3;
    if (bits == bits_)
        return;
    const uint16_t was = bits_;
    bits_ = bits;
    // Logged before the first frame goes out, so the counts are those of
    // the stream so far.
    EventRecord r = conn_.record("media");
    r.add_int("bits", bits_)
        .add_bool("video", (bits_ & 1) && source_.video)
        .add_bool("audio", (bits_ & 2) && source_.audio);
    add_counts(r);
    conn_.write(r);

    // Only changes start or stop a stream. Starting sends the first frame at once, and stopping
    // cancels the pending timer and clears its id.
    TimerQueue& timers = conn_.context().loop.timers();
    if ((bits_ & 1) && !(was & 1))
        start_video();
    else if (!(bits_ & 1) && (was & 1))
        timers.cancel(std::exchange(video_timer_, 0));
    if ((bits_ & 2) && !(was & 2))
        start_audio();
    else if (!(bits_ & 2) && (was & 2))
        timers.cancel(std::exchange(audio_timer_, 0));
}

void MediaStream::restart_at_key()
{
    unit_ = first_key_;
    need_key_ = false;
}

// All bits are cleared too, so a tick already under way does not reschedule.
void MediaStream::stop()
{
    TimerQueue& timers = conn_.context().loop.timers();
    timers.cancel(std::exchange(video_timer_, 0));
    timers.cancel(std::exchange(audio_timer_, 0));
    bits_ = 0;
}

void MediaStream::add_counts(EventRecord& r) const
{
    r.add_int("video_frames", static_cast<int64_t>(video_frames_))
        .add_int("audio_frames", static_cast<int64_t>(audio_frames_))
        .add_int("skipped_frames", static_cast<int64_t>(skipped_frames_));
}

// The limit is 1 MiB of output still queued on the connection.
bool MediaStream::has_room() const { return conn_.pending_output() < kMaxMediaBacklog; }

// Timestamps are milliseconds since camsim started. Callers pass the scheduled deadline, so frame
// times stay evenly spaced even when a timer fires late.
uint64_t MediaStream::timestamp_ms(Clock::time_point t) const
{
    return static_cast<uint64_t>(ms_between(conn_.context().started, t));
}

// With no video file, the bit stays set but no frame is ever sent.
void MediaStream::start_video()
{
    if (!source_.video)
        return;
    // A stream (re)starts with a picture the PC can decode on its own.
    restart_at_key();
    video_next_ = Clock::now();
    video_tick();
}

void MediaStream::start_audio()
{
    if (!source_.audio)
        return;
    audio_next_ = Clock::now();
    audio_tick();
}

// The id is cleared first because this timer has fired. Rescheduling happens only while the
// connection is open and video is still wanted.
void MediaStream::video_tick()
{
    video_timer_ = 0;
    send_video_unit();
    if (!conn_.open() || !(bits_ & 1))
        return;
    advance_deadline(video_next_, video_period_);
    video_timer_ = conn_.context().loop.timers().schedule_at(video_next_, [this] { video_tick(); });
}

void MediaStream::audio_tick()
{
    audio_timer_ = 0;
    send_audio_frame();
    if (!conn_.open() || !(bits_ & 2))
        return;
    advance_deadline(audio_next_, std::chrono::milliseconds(kAudioFrameMs));
    audio_timer_ = conn_.context().loop.timers().schedule_at(audio_next_, [this] { audio_tick(); });
}

// The unit index advances even when a frame is skipped, so the clip position follows time. After a
// skip every unit is dropped until a key unit. Example with units K P P K: skipping unit 1 also
// drops unit 2, and unit 3 is sent.
void MediaStream::send_video_unit()
{
    const VideoClip& clip = *source_.video;
    const AccessUnit& au = clip.units[unit_];
    unit_ = (unit_ + 1) % clip.units.size();
    if (!has_room() || (need_key_ && !au.key)) {
        need_key_ = true;
        ++skipped_frames_;
        return;
    }
    need_key_ = false;
    const MediaSettings& m = source_.settings;
    VideoFrameInfo f;
    f.codec = m.codec;
    f.width = m.width;
    f.height = m.height;
    f.fps = m.fps;
    f.key = au.key;
    f.sequence = video_sequence_++;
    f.timestamp_ms = timestamp_ms(video_next_);
    f.data_length = static_cast<uint32_t>(au.size);
    MessageHeader h;
    h.code = code::kVideoFrame;
    // begin_message is told the full size: 32 header bytes plus the unit. end_unit closes the
    // message after both are appended.
    std::vector<uint8_t>& out = conn_.begin_message(h, kFrameHeaderSize + au.size);
    append_video_frame_header(out, f);
    ByteWriter(out).bytes(clip.bytes.data() + au.offset, au.size);
    conn_.end_unit();
    ++video_frames_;
}

void MediaStream::send_audio_frame()
{
    // A skipped audio frame leaves audio_offset_ in place, so the audio resumes where it stopped.
    if (!has_room()) {
        ++skipped_frames_;
        return;
    }
    const std::vector<uint8_t>& bytes = source_.audio->bytes;
    AudioFrameInfo f;
    f.codec = source_.settings.audio_codec;
    f.timestamp_ms = timestamp_ms(audio_next_);
    f.data_length = kAudioFrameBytes;
    MessageHeader h;
    h.code = code::kAudioFrame;
    std::vector<uint8_t>& out = conn_.begin_message(h, kFrameHeaderSize + kAudioFrameBytes);
    append_audio_frame_header(out, f);
    // The file loops; a file shorter than a frame repeats within one.
    ByteWriter w(out);
    // Copies in pieces up to the end of the file, wrapping the offset. Example with a 100-byte
    // file from offset 0: three copies of 100 bytes and one of 20 leave the offset at 20.
    for (size_t left = kAudioFrameBytes; left > 0;) {
        const size_t n = std::min(left, bytes.size() - audio_offset_);
        w.bytes(bytes.data() + audio_offset_, n);
        audio_offset_ = (audio_offset_ + n) % bytes.size();
        left -= n;
    }
    conn_.end_unit();
    ++audio_frames_;
}

} // namespace camsim
