// bench_mp4.cpp: MP4 recording throughput. A 1080p H.264 stream at a high bitrate (noise
// keeps the encoder from compressing the test picture away) and A-law audio, made at run
// time, are written through skorel_write_mp4_* (plain and fragmented); the baseline is the
// ffmpeg command line copying the same two tracks into an MP4 (-c copy) in the same run.
// Both sides are timed twice: as they return (the data may still sit in the page cache),
// and with an fsync of the finished file included, so that neither side gains from
// write-back the other pays for.
#include <chrono>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "skorel.h"
#include "test_mp4_support.h"

using namespace mp4test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeconds = 30;
constexpr int kRounds = 3;
constexpr uint32_t kAudioBlock = 320;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool sync_file(const std::string &file)
{
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

struct Timing {
    double returned = 1e9; // best seconds until the writer returned
    double synced = 1e9;   // best seconds including the fsync of the file
    void add(double r, double s)
    {
        returned = r < returned ? r : returned;
        synced = s < synced ? s : synced;
    }
};

double record(const std::string &file, const std::vector<Frame> &frames,
              const std::vector<uint8_t> &audio, uint32_t flags)
{
    skorel_mp4_video_param_t vp = {SKOREL_MP4_VIDEO_H264, 1920, 1080};
    skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ALAW, 8000, 16, 1};
    auto start = Clock::now();
    skorel_mp4_writer_t *w = skorel_create_mp4_file_ex(file.c_str(), &vp, &ap, flags);
    if (!w)
        return -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        int64_t t = static_cast<int64_t>(i) * 40;
        skorel_write_mp4_video(w, frames[i].bytes.data(),
                               static_cast<uint32_t>(frames[i].bytes.size()), t, frames[i].key);
        if ((i + 1) * kAudioBlock <= audio.size())
            skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, t);
    }
    if (skorel_close_mp4_file(w) != 0)
        return -1;
    return seconds_since(start);
}

} // namespace

int main()
{
    TempDir dir;
    std::printf("making %d s of 1080p H.264 ...\n", kSeconds);
    std::vector<Frame> frames = make_video(dir, false, kSeconds * 25, 50, "1920x1080",
                                           "-vf noise=alls=30:allf=t+u -preset ultrafast -crf 16");
    std::vector<uint8_t> audio = make_g711(dir, "alaw", kSeconds);
    if (frames.empty() || audio.empty()) {
        std::fprintf(stderr, "could not make the test media\n");
        return 1;
    }
    struct stat st {};
    stat(dir.path("video.h264").c_str(), &st);
    double mbytes = static_cast<double>(st.st_size) / 1e6;

    // The same tracks on both sides: the video and the audio, copied unchanged. FFmpeg's mp4
    // muxer refuses G.711, so its QuickTime muxer (the same box structure) writes them.
    const std::string copy_cmd = "ffmpeg -nostdin -v error -y -i '" + dir.path("video.h264") +
                                 "' -f alaw -ar 8000 -ac 1 -i '" + dir.path("audio.alaw") +
                                 "' -map 0:v -map 1:a -c copy -f mov '" + dir.path("copy.mp4") + "'";
    Timing plain, frag, copy;
    for (int r = 0; r < kRounds; ++r) {
        for (uint32_t flags : {0u, SKOREL_MP4_FRAGMENTED}) {
            std::string out = dir.path("ours.mp4");
            double t = record(out, frames, audio, flags);
            auto start = Clock::now();
            bool synced = sync_file(out);
            if (t > 0 && synced)
                (flags ? frag : plain).add(t, t + seconds_since(start));
            std::remove(out.c_str());
        }
        auto start = Clock::now();
        if (run(copy_cmd) == 0) {
            double c = seconds_since(start);
            auto sync_start = Clock::now();
            if (sync_file(dir.path("copy.mp4")))
                copy.add(c, c + seconds_since(sync_start));
        }
        std::remove(dir.path("copy.mp4").c_str());
    }
    if (plain.returned > 1e8 || frag.returned > 1e8 || copy.returned > 1e8) {
        std::fprintf(stderr, "a recording failed\n");
        return 1;
    }
    std::printf("stream: %zu frames, %.1f MB of video, %zu bytes of A-law; best of %d\n", frames.size(),
                mbytes, audio.size(), kRounds);
    std::printf("                                 returned           with fsync\n");
    auto line = [&](const char *name, const Timing &t) {
        std::printf("%-32s %7.1f MB/s %6.3f s  %7.1f MB/s %6.3f s\n", name, mbytes / t.returned, t.returned,
                    mbytes / t.synced, t.synced);
    };
    line("skorel_write_mp4_* (plain)", plain);
    line("skorel_write_mp4_* (fragmented)", frag);
    line("ffmpeg -c copy -f mov (baseline)", copy);
    std::printf("ratio plain / ffmpeg              %7.2f              %7.2f\n", copy.returned / plain.returned,
                copy.synced / plain.synced);
    std::printf("ratio fragmented / ffmpeg         %7.2f              %7.2f\n", copy.returned / frag.returned,
                copy.synced / frag.synced);
    return 0;
}
