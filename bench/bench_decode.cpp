// Video decode benchmark: a 1080p H.264 camera-like stream (no B pictures) coded at run time
// by the ffmpeg command line, decoded one access unit per skorel_decoder_video_frame call in
// one thread. Baselines: plain libavcodec (send/receive, one thread) on the same access units
// in the same process, which is the same work; and `ffmpeg -threads 1 -i file -f null -` on
// the same file, which also pays for start-up, probing and its output path. Each runs three
// times; the best run counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "skorel.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 300;
constexpr int kRuns = 3;

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Start offsets of the NAL units (at their start codes) of an Annex-B stream.
std::vector<size_t> nal_starts(const std::vector<uint8_t> &s)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] || s[i + 1] || (s[i + 2] != 1 && (s[i + 2] || s[i + 3] != 1)))
            continue;
        starts.push_back(i);
        i += s[i + 2] == 1 ? 2 : 3;
    }
    return starts;
}

// H.264 access units: a new one opens at a parameter set, SEI or delimiter after a slice,
// or at a slice whose first macroblock is 0.
std::vector<std::vector<uint8_t>> access_units(const std::vector<uint8_t> &s)
{
    std::vector<std::vector<uint8_t>> units;
    std::vector<size_t> starts = nal_starts(s);
    bool has_slice = false;
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t begin = starts[n];
        size_t end = n + 1 < starts.size() ? starts[n + 1] : s.size();
        size_t head = begin + (s[begin + 2] == 1 ? 3 : 4);
        int type = s[head] & 0x1f;
        bool slice = type >= 1 && type <= 5;
        bool opens = slice ? (s[head + 1] & 0x80) != 0 : (type >= 6 && type <= 9);
        if (units.empty() || (opens && has_slice)) {
            units.emplace_back();
            has_slice = false;
        }
        has_slice = has_slice || slice;
        units.back().insert(units.back().end(), s.begin() + (long)begin, s.begin() + (long)end);
    }
    return units;
}

// Frames per second of our decoder over the whole stream; -1 when a picture is missing.
double skorel_fps(const std::vector<std::vector<uint8_t>> &units)
{
    skorel_vdec_param_s p{SKOREL_CODEC_H264, 1920, 1080, "none"};
    skorel_handle dec = skorel_create_video_decoder(&p);
    if (!dec)
        return -1;
    int pictures = 0;
    auto start = Clock::now();
    for (size_t i = 0; i < units.size(); ++i) {
        skorel_video_frame_s f;
        if (skorel_decoder_video_frame(dec, units[i].data(), (uint32_t)units[i].size(), i == 0,
                                       i, &f, nullptr) == 0)
            ++pictures;
    }
    skorel_video_frame_s f;
    while (skorel_flush_video_decoder(dec, &f, nullptr) == 0)
        ++pictures;
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    skorel_destroy_video_decoder(dec);
    return pictures == kFrames ? pictures / seconds : -1;
}

// The same access units through libavcodec directly: one thread, one packet at a time.
double libavcodec_fps(const std::vector<std::vector<uint8_t>> &units)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx)
        return -1;
    ctx->thread_count = 1;
    // The flags skorel's session sets: the two differ only by the wrapper's own work.
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    ctx->flags2 |= AV_CODEC_FLAG2_FAST;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int pictures = 0;
    auto start = Clock::now();
    bool ok = avcodec_open2(ctx, codec, nullptr) == 0;
    for (size_t i = 0; ok && i <= units.size(); ++i) {
        if (i < units.size()) {
            pkt->data = const_cast<uint8_t *>(units[i].data());
            pkt->size = (int)units[i].size();
            pkt->pts = pkt->dts = (int64_t)i;
            ok = avcodec_send_packet(ctx, pkt) == 0;
        } else {
            avcodec_send_packet(ctx, nullptr); // drain
        }
        while (ok && avcodec_receive_frame(ctx, frame) == 0)
            ++pictures;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    pkt->data = nullptr;
    pkt->size = 0;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return ok && pictures == kFrames ? pictures / seconds : -1;
}

double cli_fps(const std::string &file)
{
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i " + file +
                      " -f null -";
    auto start = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        return -1;
    return kFrames / std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    char dir_template[] = "/tmp/skorel-bench-XXXXXX";
    if (!mkdtemp(dir_template))
        return 1;
    std::string dir = dir_template;
    std::string file = dir + "/1080p.h264";
    std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                       "testsrc2=size=1920x1080:rate=25 -frames:v " + std::to_string(kFrames) +
                       " -c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv420p -f h264 " + file;
    int rc = std::system(make.c_str());
    std::vector<std::vector<uint8_t>> units = access_units(read_file(file));
    double ours = 0, plain = 0, theirs = 0;
    for (int run = 0; rc == 0 && run < kRuns; ++run) {
        double a = skorel_fps(units);
        double p = libavcodec_fps(units);
        double b = cli_fps(file);
        ours = a > ours ? a : ours;
        plain = p > plain ? p : plain;
        theirs = b > theirs ? b : theirs;
    }
    std::filesystem::remove_all(dir);
    if (rc != 0 || ours <= 0 || plain <= 0 || theirs <= 0) {
        std::fprintf(stderr, "bench_decode: could not make or decode the stream\n");
        return 1;
    }
    std::printf("1080p H.264, %d frames, one thread, best of %d\n", kFrames, kRuns);
    std::printf("  skorel_decoder_video_frame:        %8.1f fps\n", ours);
    std::printf("  libavcodec in process (baseline):  %8.1f fps\n", plain);
    std::printf("  ffmpeg -threads 1 -f null:         %8.1f fps (start-up, probing, output included)\n", theirs);
    std::printf("  ratio skorel / libavcodec:         %8.2f\n", ours / plain);
    std::printf("  ratio skorel / ffmpeg command:     %8.2f\n", ours / theirs);
    return 0;
}
