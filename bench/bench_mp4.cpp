// bench_mp4.cpp: MP4 recording throughput. A long 1080p H.264 stream at a high bitrate
// (noise keeps the encoder from compressing the test picture away) and A-law audio, made at
// run time, are written through skorel_write_mp4_*; the baseline is the ffmpeg command line
// copying the same stream into an MP4 in the same run.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "skorel.h"
#include "test_mp4_support.h"

using namespace mp4test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeconds = 60;
constexpr int kRounds = 3;
constexpr uint32_t kAudioBlock = 320;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double record(const std::string &file, const std::vector<Frame> &frames,
              const std::vector<uint8_t> &audio)
{
    skorel_mp4_video_param_t vp = {SKOREL_MP4_VIDEO_H264, 1920, 1080};
    skorel_mp4_audio_param_t ap = {SKOREL_MP4_AUDIO_ALAW, 8000, 16, 1};
    auto start = Clock::now();
    skorel_mp4_writer_t *w = skorel_create_mp4_file(file.c_str(), &vp, &ap);
    if (!w)
        return -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        int64_t t = static_cast<int64_t>(i) * 40;
        skorel_write_mp4_video(w, frames[i].bytes.data(),
                               static_cast<uint32_t>(frames[i].bytes.size()), t, frames[i].key);
        if ((i + 1) * kAudioBlock <= audio.size())
            skorel_write_mp4_audio(w, audio.data() + i * kAudioBlock, kAudioBlock, t);
    }
    skorel_close_mp4_file(w);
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

    double ours = 1e9, copy = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        std::string out = dir.path("ours.mp4");
        double t = record(out, frames, audio);
        if (t > 0 && t < ours)
            ours = t;
        std::remove(out.c_str());
        auto start = Clock::now();
        run("ffmpeg -nostdin -v error -y -i '" + dir.path("video.h264") + "' -c copy '" +
            dir.path("copy.mp4") + "'");
        double c = seconds_since(start);
        copy = c < copy ? c : copy;
        std::remove(dir.path("copy.mp4").c_str());
    }
    std::printf("stream: %zu frames, %.1f MB of video\n", frames.size(), mbytes);
    std::printf("skorel_write_mp4_*        : %8.1f MB/s (%.3f s, best of %d)\n", mbytes / ours, ours, kRounds);
    std::printf("ffmpeg -c copy (baseline) : %8.1f MB/s (%.3f s, best of %d)\n", mbytes / copy, copy, kRounds);
    std::printf("ratio skorel / ffmpeg     : %8.2f\n", copy / ours);
    return 0;
}
