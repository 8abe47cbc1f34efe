// camtally-cli end to end against camsim in private namespaces: the program runs as a child
// process in the pc namespace (searching on pc0 only); its output and exit status and what
// reached the cameras (camsim's event log) are checked: a search over two subnets, settings
// words sent to one camera, an address range, file checks and upgrade progress, and a
// recording that ffprobe reads.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "camsim_process.h"
#include "netlab.h"
#include "scenario_builder.h"

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string jsonText(const cJSON *object, const char *key)
{
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : std::string();
}

class CliNet : public ::testing::Test {
protected:
    void start(const netlab::ScenarioBuilder &cams)
    {
        std::string why;
        if (!netlab::Lab::available(&why))
            GTEST_SKIP() << why;
        const char *cli = std::getenv("CAMTALLY_CLI");
        ASSERT_TRUE(cli) << "CAMTALLY_CLI is not set";
        cli_ = cli;
        // The program's threads meet in Qt's event queues; Qt and glib are not instrumented,
        // so a ThreadSanitizer build of it leaves what they touch out (no effect otherwise).
        const char *tsan = std::getenv("TSAN_OPTIONS");
        const std::string options = std::string(tsan ? tsan : "") + ":ignore_noninstrumented_modules=1";
        setenv("TSAN_OPTIONS", options.c_str(), 1);
        lab_ = std::make_unique<netlab::Lab>(
            std::vector<netlab::Link>{{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}});
        ASSERT_TRUE(lab_->ok()) << lab_->error();
        camsim_ = std::make_unique<netlab::CamsimProcess>();
        ASSERT_TRUE(camsim_->start(*lab_, cams.json(), &why)) << why;
    }
    void TearDown() override
    {
        camsim_.reset();
        lab_.reset();
    }

    // Runs camtally-cli in the pc namespace (bounded; killed when it overruns).
    CliRun cli(const std::vector<std::string> &args, int timeout_ms = 60000)
    {
        const std::string out = camsim_->dir() + "/cli-" + std::to_string(++runs_) + ".txt";
        const std::string err = out + ".err";
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>'" + err + "'", cli_,
                                         "--interfaces", "pc0", "--window", "1500"};
        argv.insert(argv.end(), args.begin(), args.end());
        CliRun run;
        const pid_t pid = lab_->spawn(netlab::Side::Pc, argv, out);
        if (pid <= 0)
            return run;
        const int status = netlab::stop_process(pid, timeout_ms);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(out);
        run.err = readFile(err);
        return run;
    }

    // Calls f for every camsim event of this kind (and code, when not 0) until it says stop.
    void forEvents(const char *event, int code, const std::function<void(const cJSON *)> &f)
    {
        auto all = camsim_->events();
        for (const cJSON *e : all) {
            const cJSON *c = cJSON_GetObjectItemCaseSensitive(e, "code");
            if (jsonText(e, "event") == event && (code == 0 || (cJSON_IsNumber(c) && c->valueint == code)))
                f(e);
        }
        netlab::CamsimProcess::free_events(all);
    }

    std::string makeFile(const std::vector<std::string> &camfileArgs)
    {
        const char *camfile = std::getenv("CAMFILE");
        if (!camfile)
            return {};
        const std::string path = camsim_->dir() + "/file-" + std::to_string(++runs_) + ".bin";
        std::vector<std::string> argv = {camfile};
        argv.insert(argv.end(), camfileArgs.begin(), camfileArgs.end());
        argv.insert(argv.end(), {"--out", path});
        return netlab::run_command(argv) ? path : std::string();
    }

    std::string cli_;
    int runs_ = 0;
    std::unique_ptr<netlab::Lab> lab_;
    std::unique_ptr<netlab::CamsimProcess> camsim_;
};

const char *const kIdentity = R"("model": "IPC-2130", "model2": "B2", "version": "V01.09.45")";

TEST_F(CliNet, SearchListsEveryCameraOnBothSubnets)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 3, kIdentity).subnet("10.20.0", 101, 3, kIdentity);
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    CliRun run = cli({"search", "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (const auto &c : cams.cameras())
        EXPECT_TRUE(contains(run.out, c.serial + "," + c.ip + "," + c.mac + ",IPC-2130,B2,V01.09.45,"))
            << c.serial << " missing in\n" << run.out;

    run = cli({"search", "--format", "json", "--serial", "CT00005,CT09999"});
    EXPECT_EQ(run.status, 1) << "a named camera that does not answer fails the run\n" << run.out;
    EXPECT_TRUE(contains(run.err, "not found: CT09999")) << run.err;
    cJSON *rows = cJSON_Parse(run.out.c_str());
    ASSERT_TRUE(cJSON_IsArray(rows)) << run.out;
    ASSERT_EQ(cJSON_GetArraySize(rows), 1);
    EXPECT_EQ(jsonText(cJSON_GetArrayItem(rows, 0), "serial"), "CT00005");
    EXPECT_EQ(jsonText(cJSON_GetArrayItem(rows, 0), "address"), "10.20.0.102");
    EXPECT_EQ(jsonText(cJSON_GetArrayItem(rows, 0), "fullNetcom"), "Disable");
    cJSON_Delete(rows);
}

TEST_F(CliNet, ApplyVideoWordsReachOnlyTheTargetAndBadWordsAreRefused)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 2, kIdentity);
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    CliRun run = cli({"apply", "video", "codec=H.265", "mainResolution=1080P", "--serial", "CT00002"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "CT00002")) << run.out;
    EXPECT_TRUE(contains(run.out, "SetVideoSuccess")) << run.out;
    std::map<std::string, std::string> bodies;
    forEvents("request", 0x3485, [&](const cJSON *e) { bodies[jsonText(e, "camera")] = jsonText(e, "payload"); });
    EXPECT_EQ(bodies.size(), 1u) << "only the selected camera is set";
    EXPECT_EQ(bodies["CT00002"], R"({"MainFormat":{"Video":{"Encoder":"H.265","DefaultResolution":6}},)"
                                 R"("SubFormat":{"Video":{"Encoder":"H.265","DefaultResolution":0}},"LockDefault":true})");

    const struct {
        std::vector<std::string> args;
        const char *message;
    } bad[] = {
        {{"apply", "video", "colour=1", "--all"}, "unknown field 'colour' for video"},
        {{"apply", "video", "codec=fast", "--all"}, "field codec: 'fast' is not a number"},
        {{"apply", "picture", "--all"}, "unknown kind 'picture'"},
        {{"apply", "video", "codec=1"}, "needs targets"},
        {{"set-ip", "range", "192.168.50.0", "--all"}, "ending in .0 or .255"},
        {{"set-ip", "static", "192.168.50.300", "--all"}, "not an IPv4 address"},
    };
    for (const auto &b : bad) {
        run = cli(b.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(contains(run.err, b.message)) << run.err;
    }
}

TEST_F(CliNet, SetIpRangeGivesConsecutiveAddressesInAddressOrder)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 3, kIdentity);
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    CliRun run = cli({"set-ip", "range", "192.168.50.150", "gateway=192.168.50.1", "--all"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::map<std::string, std::string> assigned;
    forEvents("request", 0x2200, [&](const cJSON *e) {
        cJSON *body = cJSON_Parse(jsonText(e, "payload").c_str());
        assigned[jsonText(body, "SerialNo")] = jsonText(body, "Address") + " " + jsonText(body, "GateWay");
        cJSON_Delete(body);
    });
    EXPECT_EQ(assigned["CT00001"], "192.168.50.150 192.168.50.1");
    EXPECT_EQ(assigned["CT00002"], "192.168.50.151 192.168.50.1");
    EXPECT_EQ(assigned["CT00003"], "192.168.50.152 192.168.50.1");
    EXPECT_TRUE(contains(run.out, "SetIPSuccess")) << run.out;
}

TEST_F(CliNet, UpgradeChecksTheFileAndShowsProgressPerCamera)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 2, kIdentity);
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string broken = makeFile({"firmware", "--model", "B2", "--random-bytes", "70000", "--corrupt", "crc"});
    const std::string foreign = makeFile({"firmware", "--model", "X9", "--random-bytes", "70000"});
    const std::string good = makeFile({"firmware", "--model", "B2", "--random-bytes", "300000"});
    ASSERT_FALSE(broken.empty() || foreign.empty() || good.empty()) << "camfile (CAMFILE) is needed";

    CliRun run = cli({"upgrade", broken, "--all"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(contains(run.err, "FileInvalid")) << run.err;

    run = cli({"upgrade", foreign, "--all"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(contains(run.out, "CT00001  192.168.50.101  FileVersionInvalid")) << run.out;
    EXPECT_TRUE(contains(run.out, "CT00002  192.168.50.102  FileVersionInvalid")) << run.out;

    run = cli({"upgrade", good, "--all"}, 180000);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (const std::string serial : {"CT00001", "CT00002"}) {
        const std::string address = serial == "CT00001" ? "192.168.50.101" : "192.168.50.102";
        for (const char *step : {"FirmUpRequest", "Uploading 100%", "BurnStep 100%"})
            EXPECT_TRUE(contains(run.out, serial + " " + address + " " + step + "\n")) << step << "\n" << run.out;
        EXPECT_TRUE(contains(run.out, serial + "  " + address + "  BurnFinish")) << "result line\n" << run.out;
    }
    int ended = 0;
    forEvents("upgrade", 0, [&](const cJSON *e) { ended += jsonText(e, "stage") == "end"; });
    EXPECT_EQ(ended, 2) << "both cameras finished their upgrade";
}

TEST_F(CliNet, RecordWritesAnMp4ThatFfprobeReads)
{
    std::string why;
    if (!netlab::Lab::available(&why))
        GTEST_SKIP() << why;
    char tmpl[] = "/tmp/ct-cli-rec-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    ASSERT_TRUE(netlab::run_command({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                                     "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", "-f", "h264",
                                     dir + "/clip.h264"}) &&
                netlab::run_command({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000",
                                     "-t", "2", "-ac", "1", "-f", "alaw", dir + "/clip.alaw"}))
        << "ffmpeg could not make the test clips";
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1,
                std::string(kIdentity) + R"(, "media": {"video": ")" + dir + R"(/clip.h264", "codec": "h264", )"
                R"("width": 320, "height": 240, "fps": 25, "audio": ")" + dir + R"(/clip.alaw", "audio_codec": "g711a"})");
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string mp4 = dir + "/out.mp4";
    CliRun run = cli({"record", "--seconds", "2", "--out", mp4, "--all"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "Recorded 2 s")) << run.out;

    const std::string probe = dir + "/probe.txt";
    ASSERT_EQ(std::system(("ffprobe -v error -show_entries stream=codec_name,duration -of csv=p=0 " + mp4 + " > " +
                           probe).c_str()),
              0);
    const std::string streams = readFile(probe);
    EXPECT_TRUE(contains(streams, "h264")) << streams;
    EXPECT_TRUE(contains(streams, "pcm_alaw")) << streams;
    double seconds = 0;
    std::sscanf(streams.c_str(), "h264,%lf", &seconds);
    EXPECT_GE(seconds, 1.5) << streams;
    netlab::run_command({"rm", "-rf", dir});
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
