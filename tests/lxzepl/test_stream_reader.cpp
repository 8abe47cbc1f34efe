// The live stream reader against camsim in private namespaces: video and audio frames arrive
// and are told apart, stop() from another thread ends the reader promptly (also from a wait
// no frame would end), and a camera that vanishes ends the reader with a lost connection.
#include "lx_net_fixture.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "lxzepl/ZEPLStreamReader.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LxStreamReader : public LxNet {
protected:
    // A camera streaming a two-second H.264 clip and a G.711 A-law tone, made with the
    // ffmpeg command line in a new temporary folder; connected. Null when it failed.
    std::shared_ptr<ZEPLDevice> streamingCamera()
    {
        char tmpl[] = "/tmp/ct-lxreader-XXXXXX";
        if (!mkdtemp(tmpl))
            return nullptr;
        dir_ = tmpl;
        const std::string video = dir_ + "/clip.h264", audio = dir_ + "/clip.alaw";
        if (std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx264 "
                         "-pix_fmt yuv420p -g 25 -f h264 " + video).c_str()) != 0 ||
            std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 -ac 1 "
                         "-f alaw " + audio).c_str()) != 0) {
            ADD_FAILURE() << "ffmpeg could not make the test clips";
            return nullptr;
        }
        netlab::ScenarioBuilder cams;
        cams.subnet("192.168.50", 101, 1,
                    R"("media": {"video": ")" + video + R"(", "codec": "h264", "width": 320, "height": 240, )"
                    R"("fps": 25, "audio": ")" + audio + R"(", "audio_codec": "g711a"})");
        start(cams, 1);
        if (HasFatalFailure() || IsSkipped())
            return nullptr;
        auto found = search();
        if (found.size() != 1) {
            ADD_FAILURE() << "the camera was not found";
            return nullptr;
        }
        return connected(found[0]);
    }
    void TearDown() override
    {
        LxNet::TearDown();
        if (!dir_.empty())
            netlab::run_command({"rm", "-rf", dir_});
    }
    std::string dir_;
};

bool startsWithStartCode(const ZEPLStreamFrame &f)
{
    return f.length >= 4 && f.data[0] == 0 && f.data[1] == 0 &&
           (f.data[2] == 1 || (f.data[2] == 0 && f.data[3] == 1));
}

TEST_F(LxStreamReader, FramesArriveAndAreToldApart)
{
    auto dev = streamingCamera();
    if (!dev)
        return;
    ZEPLStreamReader::Options options;
    options.silenceMs = 5000;
    ZEPLStreamReader reader(*dev, MainStream, options);
    ASSERT_EQ(reader.open(), ZEPLStreamReader::Opened);
    EXPECT_EQ(dev->getStreamStatus(MainStream), ChannelConnected);
    int video = 0, audio = 0, badVideo = 0, badAudio = 0;
    const ZEPLStreamReader::Result end = reader.run([&](const ZEPLStreamFrame &f) {
        EXPECT_EQ(f.data, reinterpret_cast<const uint8_t *>(f.header + 1));
        EXPECT_EQ(f.length, f.header->data_length);
        if (f.audio) {
            ++audio;
            badAudio += f.length == 0 || f.header->word1 != 4;
        } else {
            ++video;
            badVideo += !startsWithStartCode(f);
        }
        return video < 30 || audio < 10;
    });
    EXPECT_EQ(end, ZEPLStreamReader::Stopped) << ZEPLStreamReader::resultName(end);
    EXPECT_GE(video, 30);
    EXPECT_GE(audio, 10);
    EXPECT_EQ(badVideo, 0) << "every video frame is an Annex B access unit";
    EXPECT_EQ(badAudio, 0);
    _tag_venc_param_s venc{};
    _tag_aenc_param_s aenc{};
    dev->getCodecInfo(MainStream, venc, aenc);
    EXPECT_EQ(venc.codec, 1);
    EXPECT_EQ(aenc.codec, 33);

    reader.close();
    EXPECT_EQ(dev->getStreamStatus(MainStream), ChannelClosed);
    ZEPLStreamFrame frame;
    EXPECT_EQ(reader.next(&frame, 0), ZEPLStreamReader::OpenFailed) << "a closed reader hands out nothing";
}

// Only video asked for: no audio frame comes out.
TEST_F(LxStreamReader, MediaChoiceIsHonoured)
{
    auto dev = streamingCamera();
    if (!dev)
        return;
    ZEPLStreamReader::Options options;
    options.audio = false;
    ZEPLStreamReader reader(*dev, SubStream, options);
    ASSERT_EQ(reader.open(), ZEPLStreamReader::Opened);
    int video = 0, audio = 0;
    ZEPLStreamFrame frame;
    const auto until = Clock::now() + 5s;
    while (video < 20 && Clock::now() < until) {
        const ZEPLStreamReader::Result r = reader.next(&frame);
        ASSERT_TRUE(r == ZEPLStreamReader::GotFrame || r == ZEPLStreamReader::NoFrame)
            << ZEPLStreamReader::resultName(r);
        if (r == ZEPLStreamReader::GotFrame)
            ++(frame.audio ? audio : video);
    }
    EXPECT_GE(video, 20);
    EXPECT_EQ(audio, 0);
}

struct StopCase {
    const char *name;
    bool media; // frames flow; otherwise the reader sits in one long wait no frame ends
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class LxReaderStop : public LxStreamReader, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LxReaderStop, StopFromAnotherThreadReturnsPromptly)
{
    const StopCase &c = GetParam();
    auto dev = streamingCamera();
    if (!dev)
        return;
    ZEPLStreamReader::Options options;
    options.video = options.audio = c.media;
    options.readWaitMs = 20000; // far beyond the test's bound: only the stop can end a wait
    options.silenceMs = 0;
    ZEPLStreamReader reader(*dev, MainStream, options);
    ASSERT_EQ(reader.open(), ZEPLStreamReader::Opened);
    std::atomic<int> frames{0};
    std::atomic<bool> ended{false};
    ZEPLStreamReader::Result end = ZEPLStreamReader::GotFrame;
    Clock::time_point endedAt;
    std::thread reading([&] {
        end = reader.run([&](const ZEPLStreamFrame &) {
            ++frames;
            return true;
        });
        endedAt = Clock::now();
        ended = true;
    });
    if (c.media) {
        EXPECT_TRUE(wait_until([&] { return frames.load() >= 10; }, 5000)) << "frames flow before the stop";
    } else {
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_FALSE(ended.load());
    const Clock::time_point stopAt = Clock::now();
    reader.stop();
    EXPECT_TRUE(reader.stopRequested());
    const bool returned = wait_until([&] { return ended.load(); }, 3000);
    reading.join(); // without the stop's wake: after readWaitMs
    ASSERT_TRUE(returned) << "run() did not return within 3 s of stop()";
    EXPECT_EQ(end, ZEPLStreamReader::Stopped) << ZEPLStreamReader::resultName(end);
    EXPECT_LT(endedAt - stopAt, 1s);
    if (!c.media) {
        EXPECT_EQ(frames.load(), 0);
    }
    ZEPLStreamFrame frame;
    EXPECT_EQ(reader.next(&frame, 0), ZEPLStreamReader::Stopped) << "a stopped reader stays stopped";
    EXPECT_EQ(reader.open(), ZEPLStreamReader::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Waits, LxReaderStop,
                         ::testing::Values(StopCase{"WhileFramesFlow", true}, StopCase{"DuringALongWait", false}),
                         [](const ::testing::TestParamInfo<StopCase> &info) {
                             return std::string(info.param.name);
                         });

// A stop that comes while open() waits for the stream's login ends open() at once.
TEST_F(LxStreamReader, StopBeforeOpenEndsItAtOnce)
{
    auto dev = streamingCamera();
    if (!dev)
        return;
    ZEPLStreamReader reader(*dev, MainStream);
    reader.stop();
    EXPECT_EQ(reader.open(), ZEPLStreamReader::Stopped);
    EXPECT_NE(dev->getStreamStatus(MainStream), ChannelConnected) << "no stream was opened";
}

// The camera goes away for good (camsim ends): the reader ends with ConnectionLost, within a
// read wait of the library noticing, instead of waiting for frames that never come.
TEST_F(LxStreamReader, CameraVanishingEndsTheReaderWithALostConnection)
{
    auto dev = streamingCamera();
    if (!dev)
        return;
    ZEPLStreamReader::Options options;
    options.readWaitMs = 200;
    options.silenceMs = 30000; // the loss must be seen long before this
    ZEPLStreamReader reader(*dev, MainStream, options);
    ASSERT_EQ(reader.open(), ZEPLStreamReader::Opened);
    std::atomic<int> frames{0};
    std::atomic<bool> ended{false};
    ZEPLStreamReader::Result end = ZEPLStreamReader::GotFrame;
    std::thread reading([&] {
        end = reader.run([&](const ZEPLStreamFrame &) {
            ++frames;
            return true;
        });
        ended = true;
    });
    EXPECT_TRUE(wait_until([&] { return frames.load() >= 5; }, 5000)) << "frames flow first";
    const Clock::time_point gone = Clock::now();
    camsim_->stop();
    const bool returned = wait_until([&] { return ended.load(); }, 10000);
    if (!returned)
        reader.stop();
    reading.join();
    ASSERT_TRUE(returned) << "the reader did not end within 10 s of the camera going away";
    EXPECT_EQ(end, ZEPLStreamReader::ConnectionLost) << ZEPLStreamReader::resultName(end);
    EXPECT_LT(Clock::now() - gone, 10s);
    EXPECT_NE(dev->getStreamStatus(MainStream), ChannelConnected);
}

} // namespace
