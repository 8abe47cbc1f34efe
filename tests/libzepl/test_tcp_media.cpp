// Live media and camera reports over a connection: camsim streams H.264 or H.265 made here
// with the ffmpeg command line and G.711 audio; the library hands frames, encoder reports,
// disk-format progress and events to their callbacks.
#include <cstdlib>
#include <fstream>

#include "tcp_fixture.h"

namespace {

// The test is parameterized by codec name, "h264" or "h265". make_media writes a raw video clip
// and an A-law tone into one scratch directory, and the test points camsim's media keys at both
// files.
class TcpMedia : public TcpFixture, public ::testing::WithParamInterface<const char *> {
protected:
    // Makes a short test stream with ffmpeg; empty on failure.
    std::string make_media(const std::string &dir, const std::string &codec)
    {
        std::string video = dir + "/clip." + codec;
        // Only "h264" selects libx264 and the raw "h264" muxer; any other codec string gets
        // libx265, the "hevc" muxer and the x265 log-level option.
        std::string encoder = codec == "h264" ? "libx264" : "libx265";
        // Two ffmpeg runs joined by &&: a 2 s, 25 fps test pattern with a key frame every 25
        // frames, then a 2 s 440 Hz tone sampled at 8000 Hz as A-law; the tone is made only if the
        // video succeeded.
        std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v " + encoder +
                          " -pix_fmt yuv420p -g 25 " + (codec == "h265" ? "-x265-params log-level=error " : "") +
                          "-f " + (codec == "h264" ? "h264" : "hevc") + " " + video + " && " +
                          "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 -c:a pcm_alaw " +
                          "-f alaw " + dir + "/tone.alaw";
        // Only the video path comes back; the caller rebuilds the tone path from dir.
        return std::system(cmd.c_str()) == 0 ? video : "";
    }
};

TEST_P(TcpMedia, FramesReportsAndEventsReachTheirCallbacks)
{
    std::string codec = GetParam();
    // mkdtemp fills in the XXXXXX in place, so tmpl becomes the created directory's path.
    char tmpl[] = "/tmp/ct-media-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string video = make_media(dir, codec);
    ASSERT_FALSE(video.empty()) << "ffmpeg could not make the test stream";
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1,
                camera_keys(1, R"("media": {"video": ")" + video + R"(", "codec": ")" + codec +
                                   R"(", "width": 320, "height": 240, "fps": 25, "audio": ")" + dir +
                                   R"(/tone.alaw", "audio_codec": "g711a"}, "events": [5, 6], "disk_format_steps": [30, 100])"));
    start(cams);
    int status = 0;
    ZEPL_HANDLE stream = connect(0, 0, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    auto &cb = CallbackLog::get();
    // At least 25 video frames (one second at 25 fps), 10 audio frames and one encoder report.
    ASSERT_TRUE(cb.wait([](CallbackLog &l) { return l.video_ >= 25 && l.audio_ >= 10 && !l.encode_.empty(); }, 4000))
        << "video " << cb.video_ << ", audio " << cb.audio_;
    EXPECT_NE(cb.encode_.front().find(codec == "h264" ? "H.264" : "H.265"), std::string::npos) << cb.encode_.front();

    // The arguments (0, 1) are expected to stop video and keep audio, as the checks below show.
    ASSERT_EQ(ZEPL_EnableMediaTransmit(stream, 0, 1), ZEPL_OK);
    // The 400 ms lets frames already in flight arrive before the baseline is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    int video_then = 0, audio_then = 0;
    // A zero time-out and a predicate that returns true use wait only to read the counters.
    cb.wait([&](CallbackLog &l) { video_then = l.video_; audio_then = l.audio_; return true; }, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    cb.wait([&](CallbackLog &l) {
        EXPECT_EQ(l.video_, video_then) << "video was switched off";
        EXPECT_GT(l.audio_, audio_then) << "audio goes on";
        return true;
    }, 0);

    // A second connection on channel 2 carries the commands; the scenario's events are expected
    // after it opens.
    ZEPL_HANDLE command = connect(0, 2, "583920", &status);
    ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    EXPECT_TRUE(cb.wait([](CallbackLog &l) { return l.events_.size() >= 2; }, 3000));
    ASSERT_EQ(ZEPL_FormatStorageDisk(command), ZEPL_OK);
    EXPECT_TRUE(cb.wait([](CallbackLog &l) { return l.disk_.size() >= 2; }, 3000));
    cb.wait([](CallbackLog &l) {
        // Both lists must match the scenario's "events" and "disk_format_steps" exactly and in
        // order.
        EXPECT_EQ(l.events_, (std::vector<int>{5, 6}));
        EXPECT_EQ(l.disk_, (std::vector<int>{30, 100}));
        return true;
    }, 0);
    ZEPL_Release();
    netlab::run_command({"rm", "-rf", dir});
}

INSTANTIATE_TEST_SUITE_P(Codecs, TcpMedia, ::testing::Values("h264", "h265"));

} // namespace
