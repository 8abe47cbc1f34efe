// camtally-cli end to end against camsim in private namespaces: the program runs as a child
// process in the pc namespace (searching on pc0 only); its output and exit status and what
// reached the cameras (camsim's event log) are checked: a search over two subnets, settings
// words sent to one camera, an address range, file checks and upgrade progress, upgrades of
// good and failing cameras with their outcomes and the version after the return, Ctrl-C and
// SIGTERM during uploads and burns, the overall time limit, a login with new credentials, and
// a recording that ffprobe reads.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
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

bool contains(const std::string &text, const std::string &piece) { return text.find(piece) != std::string::npos; }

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

int jsonInt(const cJSON *object, const char *key)
{
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsNumber(item) ? item->valueint : -1;
}

// One row of camtally-cli's JSON output.
struct JsonRow {
    std::string result, outcome, step, followUp, version, detail;
    int code = -1;
    bool present = false;
};

// The rows of a JSON output by serial number.
std::map<std::string, JsonRow> jsonRows(const std::string &out)
{
    std::map<std::string, JsonRow> rows;
    cJSON *array = cJSON_Parse(out.c_str());
    const cJSON *row = nullptr;
    cJSON_ArrayForEach(row, array)
    {
        JsonRow r;
        r.result = jsonText(row, "result");
        r.outcome = jsonText(row, "outcome");
        r.step = jsonText(row, "step");
        r.followUp = jsonText(row, "followUp");
        r.version = jsonText(row, "version");
        r.detail = jsonText(row, "detail");
        r.code = jsonInt(row, "code");
        r.present = true;
        rows[jsonText(row, "serial")] = r;
    }
    cJSON_Delete(array);
    return rows;
}

std::string describe(const JsonRow &r)
{
    return "result=" + r.result + " outcome=" + r.outcome + " code=" + std::to_string(r.code) + " step=" + r.step +
           " followUp=" + r.followUp + " version=" + r.version + " detail=" + r.detail;
}

// Polls until pred holds, up to timeout_ms; the last result of pred.
bool waitUntil(const std::function<bool()> &pred, int timeout_ms)
{
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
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

    // A camtally-cli started in the pc namespace and not waited for yet.
    struct Started {
        pid_t pid = -1;
        std::string out;
        std::string err;
    };
    Started spawnCli(const std::vector<std::string> &args)
    {
        Started s;
        s.out = camsim_->dir() + "/cli-" + std::to_string(++runs_) + ".txt";
        s.err = s.out + ".err";
        // exec: the pid is the program's own, so that signals reach it.
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>'" + s.err + "'", cli_,
                                         "--interfaces", "pc0", "--window", "1500"};
        argv.insert(argv.end(), args.begin(), args.end());
        s.pid = lab_->spawn(netlab::Side::Pc, argv, s.out);
        return s;
    }
    // Waits for it (bounded; killed when it overruns).
    CliRun finish(const Started &s, int timeout_ms)
    {
        CliRun run;
        if (s.pid <= 0)
            return run;
        const int status = netlab::stop_process(s.pid, timeout_ms);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(s.out);
        run.err = readFile(s.err);
        return run;
    }
    // Runs camtally-cli in the pc namespace (bounded; killed when it overruns).
    CliRun cli(const std::vector<std::string> &args, int timeout_ms = 60000)
    {
        return finish(spawnCli(args), timeout_ms);
    }
    // True once camsim logged a TCP request with this code from this camera.
    bool sawRequest(const std::string &serial, int code)
    {
        return countEvents("request", code, serial) > 0;
    }
    // Upgrades of this camera whose burn reached 100 and that the PC then finished.
    int burnsCompleted(const std::string &serial)
    {
        int n = 0;
        forEvents("upgrade", 0, [&](const cJSON *e) {
            n += jsonText(e, "camera") == serial && jsonText(e, "stage") == "end" && jsonInt(e, "progress") == 100;
        });
        return n;
    }
    int countEvents(const char *event, int code, const std::string &serial, const char *stage = nullptr)
    {
        int n = 0;
        forEvents(event, code, [&](const cJSON *e) {
            n += jsonText(e, "camera") == serial && (!stage || jsonText(e, "stage") == stage);
        });
        return n;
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
    cams.subnet("192.168.50", 101, 2, std::string(kIdentity) + R"(, "reboot_ms": 1500, "burn_step": 10)");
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
        for (const char *step : {"FirmUpRequest", "Uploading 100%", "BurnStep 10%", "BurnStep 40%", "BurnStep 70%",
                                 "BurnStep 100%"})
        {
            // Progress goes to standard error, also in table format: standard output holds
            // only the rows.
            EXPECT_TRUE(contains(run.err, serial + " " + address + " " + step + "\n")) << step << "\n" << run.err;
            EXPECT_FALSE(contains(run.out, serial + " " + address + " " + step + "\n")) << step << "\n" << run.out;
        }
        // The burn reports every 10 %: lines only every 25 % or more, and at 100 %.
        for (const char *step : {"BurnStep 20%", "BurnStep 30%", "BurnStep 50%", "BurnStep 90%"})
            EXPECT_FALSE(contains(run.err, serial + " " + address + " " + step + "\n")) << step << "\n" << run.err;
        EXPECT_TRUE(contains(run.out, serial + "  " + address + "  BurnFinish  ok; rebooted  V01.09.45"))
            << "result line with the version reported after the reboot\n" << run.out;
    }
    int ended = 0;
    forEvents("upgrade", 0, [&](const cJSON *e) { ended += jsonText(e, "stage") == "end"; });
    EXPECT_EQ(ended, 2) << "both cameras finished their upgrade";
}

// Four cameras upgraded in one run: a good one that reboots and comes back with a new version,
// one whose burn the camera refuses halfway, one that refuses the upload and one that closes
// the connection during the upload. Every camera ends with exactly one row: the good one with
// the version it reports after its return, the others with what went wrong and where.
TEST_F(CliNet, UpgradeOfGoodAndFailingCamerasEndsWithOneRowEach)
{
    const struct {
        const char *extra;
        const char *outcome;
        int code;        // -1: not checked
        const char *step; // the row's step starts with this
        const char *version;
        const char *followUp;
    } cases[] = {
        {R"("reboot_ms": 1500, "version_after_upgrade": "V01.09.99")", "ok", 0, "", "V01.09.99", "rebooted"},
        {R"("burn_fail_at": {"percent": 50, "action": "refuse", "result": 161})", "Refused", 161, "BurnFail", "",
         "rebooted"},
        {R"("upload_fail_at": {"percent": 30, "action": "refuse", "result": 157})", "Refused", 157, "Uploading", "",
         "rebooted"},
        {R"("upload_fail_at": {"percent": 30, "action": "close"})", "ConnectionLost", -1, "Uploading", "", ""},
    };
    netlab::ScenarioBuilder cams;
    for (const auto &c : cases)
        cams.subnet("192.168.50", 101 + static_cast<int>(cams.cameras().size()), 1,
                    std::string(kIdentity) + R"(, "burn_step": 10, )" + c.extra);
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string rom = makeFile({"firmware", "--model", "B2", "--random-bytes", "600000"});
    ASSERT_FALSE(rom.empty()) << "camfile (CAMFILE) is needed";

    const CliRun run = cli({"upgrade", rom, "--all", "--format", "json"}, 240000);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const auto rows = jsonRows(run.out);
    EXPECT_EQ(rows.size(), std::size(cases)) << run.out;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto &c = cases[k];
        const std::string serial = cams.cameras()[k].serial;
        const auto it = rows.find(serial);
        ASSERT_TRUE(it != rows.end()) << serial << " has no row\n" << run.out;
        const JsonRow &r = it->second;
        EXPECT_EQ(r.outcome, c.outcome) << serial << ": " << describe(r);
        if (c.code >= 0) {
            EXPECT_EQ(r.code, c.code) << serial << ": " << describe(r);
        }
        EXPECT_EQ(r.step.rfind(c.step, 0), 0u) << serial << ": " << describe(r);
        EXPECT_EQ(r.version, c.version) << serial << ": " << describe(r);
        if (*c.followUp) {
            EXPECT_EQ(r.followUp, c.followUp) << serial << ": " << describe(r);
        }
    }
    EXPECT_EQ(burnsCompleted(cams.cameras()[0].serial), 1) << "the good camera finished its upgrade";
    EXPECT_EQ(countEvents("away", 0, cams.cameras()[0].serial), 1) << "and rebooted";
}

// Ctrl-C and SIGTERM in the middle of upgrades. During an upload: the upload is abandoned on
// the camera (0x4686) without a burn request (0x4684), the row says Aborted and the exit
// status is 128 + the signal. During a burn: the notice names the burning camera, the burn
// runs to its end, then the row is printed; a second signal quits at once without rows.
TEST_F(CliNet, StopSignalsAbandonUploadsButLetBurnsEnd)
{
    netlab::ScenarioBuilder cams;
    // CT00001 uploads slowly, CT00002 burns slowly.
    cams.subnet("192.168.50", 101, 1, std::string(kIdentity) + R"(, "tcp_delay_ms": {"0x4682": 400})");
    cams.subnet("192.168.50", 102, 1, std::string(kIdentity) + R"(, "burn_step": 8)");
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string rom = makeFile({"firmware", "--model", "B2", "--random-bytes", "1200000"});
    ASSERT_FALSE(rom.empty()) << "camfile (CAMFILE) is needed";

    const struct {
        const char *serial;
        int triggerCode; // the request that shows the phase to interrupt
        std::vector<int> signals;
        int status;
        bool rowPrinted;
        const char *outcome;
        bool burnEnds;
    } cases[] = {
        {"CT00001", 0x4682, {SIGINT}, 130, true, "Aborted", false},
        {"CT00001", 0x4682, {SIGTERM}, 143, true, "Aborted", false},
        {"CT00002", 0x4685, {SIGINT}, 130, true, "ok", true},
        {"CT00002", 0x4685, {SIGINT, SIGINT}, 130, false, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " signals " + std::to_string(c.signals.size()) + " first " +
                     std::to_string(c.signals[0]));
        const int requestsBefore = countEvents("request", c.triggerCode, c.serial);
        const int abandonsBefore = countEvents("request", 0x4686, c.serial);
        const int burnRequestsBefore = countEvents("request", 0x4684, c.serial);
        const int burnsBefore = burnsCompleted(c.serial);
        const Started started = spawnCli({"upgrade", rom, "--serial", c.serial, "--format", "json"});
        ASSERT_GT(started.pid, 0);
        const bool reached = waitUntil([&] { return countEvents("request", c.triggerCode, c.serial) > requestsBefore; },
                                       60000);
        EXPECT_TRUE(reached) << "the upgrade never reached the phase to interrupt";
        for (size_t k = 0; k < c.signals.size(); ++k) {
            kill(started.pid, c.signals[k]);
            if (k + 1 < c.signals.size()) {
                EXPECT_TRUE(waitUntil([&] { return contains(readFile(started.err), "stopping:"); }, 10000));
            }
        }
        const CliRun run = finish(started, 120000);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const auto rows = jsonRows(run.out);
        EXPECT_EQ(rows.count(c.serial), c.rowPrinted ? 1u : 0u) << run.out;
        if (c.rowPrinted) {
            EXPECT_EQ(rows.at(c.serial).outcome, c.outcome) << describe(rows.at(c.serial));
        }
        if (c.triggerCode == 0x4682) {
            EXPECT_GT(countEvents("request", 0x4686, c.serial), abandonsBefore) << "the upload was not abandoned";
            EXPECT_EQ(countEvents("request", 0x4684, c.serial), burnRequestsBefore) << "a burn was asked for after the stop";
        } else {
            EXPECT_TRUE(contains(run.err, "stopping: waiting for 1 camera burning firmware")) << run.err;
        }
        EXPECT_EQ(burnsCompleted(c.serial) > burnsBefore, c.burnEnds) << "the burn ran to its end";
    }
}

// An overall limit that runs out while uploads are under way and a camera burns: a camera
// that stopped answering at 30 % and one whose upload is too slow for the limit both end with
// Timeout and are never asked to burn (the slow one's upload is abandoned on the camera); the
// burning camera is not cut off and reports its new version; the run fails.
TEST_F(CliNet, TimeLimitEndsUploadsButNeverCutsABurn)
{
    const struct {
        const char *extra;
        const char *outcome;
        const char *result;  // "": not checked
        const char *version;
        bool abandoned;      // the camera got 0x4686 without having burnt
        bool burnt;
    } cases[] = {
        {R"("upload_fail_at": {"percent": 30, "action": "silent"})", "Timeout", "", "", false, false},
        {R"("tcp_delay_ms": {"0x4682": 2500})", "Timeout", "", "", true, false},
        {R"("burn_step": 3, "version_after_upgrade": "V01.10.00")", "ok", "BurnFinish", "V01.10.00", false, true},
    };
    netlab::ScenarioBuilder cams;
    for (const auto &c : cases)
        cams.subnet("192.168.50", 101 + static_cast<int>(cams.cameras().size()), 1,
                    std::string(kIdentity) + ", " + c.extra);
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string rom = makeFile({"firmware", "--model", "B2", "--random-bytes", "300000"});
    ASSERT_FALSE(rom.empty()) << "camfile (CAMFILE) is needed";

    // The slow upload needs 10 chunks of 2.5 s, the burn about 34 polls a second apart: the
    // limit runs out in the middle of both.
    const CliRun run = cli({"upgrade", rom, "--all", "--timeout", "15", "--format", "json"}, 240000);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(contains(run.err, "time limit reached: stopping; waiting for 1 camera burning firmware")) << run.err;
    const auto rows = jsonRows(run.out);
    EXPECT_EQ(rows.size(), std::size(cases)) << run.out;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto &c = cases[k];
        const std::string serial = cams.cameras()[k].serial;
        ASSERT_EQ(rows.count(serial), 1u) << serial << " has no row\n" << run.out;
        const JsonRow &r = rows.at(serial);
        EXPECT_EQ(r.outcome, c.outcome) << serial << ": " << describe(r);
        if (*c.result) {
            EXPECT_EQ(r.result, c.result) << serial << ": " << describe(r);
        }
        EXPECT_EQ(r.version, c.version) << serial << ": " << describe(r);
        EXPECT_EQ(countEvents("request", 0x4684, serial) > 0, c.burnt) << serial << ": burn request";
        if (c.abandoned) {
            EXPECT_GT(countEvents("request", 0x4686, serial), 0) << serial << ": the upload was not abandoned";
        }
        EXPECT_EQ(burnsCompleted(serial), c.burnt ? 1 : 0) << serial << ": the burn ran to its end";
    }
}

// login: the targets are reached with --password, then reconnected with the new login; the
// row shows the connection status that login ended in.
TEST_F(CliNet, LoginReconnectsWithTheNewCredentials)
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, kIdentity); // its password is camsim's 583920
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    const struct {
        const char *oldPassword;
        const char *newPassword;
        int status;
        const char *result;
        const char *outcome;
    } cases[] = {
        {"583920", "not-the-password", 1, "AuthFail", "AuthFail"},
        {"wrong-before", "583920", 0, "ConnectSucceed", "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newPassword);
        const int loginsBefore = countEvents("login", 0, "CT00001");
        const CliRun run = cli({"--password", c.oldPassword, "login", "--new-password", c.newPassword, "--all",
                                "--format", "json"});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const auto rows = jsonRows(run.out);
        ASSERT_EQ(rows.count("CT00001"), 1u) << run.out;
        EXPECT_EQ(rows.at("CT00001").result, c.result) << describe(rows.at("CT00001"));
        EXPECT_EQ(rows.at("CT00001").outcome, c.outcome) << describe(rows.at("CT00001"));
        EXPECT_GE(countEvents("login", 0, "CT00001") - loginsBefore, 2) << "one login with each password";
        EXPECT_FALSE(contains(run.out + run.err, c.newPassword)) << "a password appeared in the output";
    }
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

// Makes the record tests' clips in dir: clip.h264 starts with a GOP whose key frame has
// no SPS/PPS (a recording joins mid-GOP: nothing can be stored before the next key frame,
// 1 s later), then two GOPs that carry them; clip.alaw is 2 s of A-law.
bool makeMidGopClips(const std::string &dir)
{
    const std::vector<std::string> x264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "0", "-g", "25",
                                           "-x264-params", "repeat-headers=1", "-f", "h264"};
    std::vector<std::string> whole = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                                      "-frames:v", "50"};
    whole.insert(whole.end(), x264.begin(), x264.end());
    whole.push_back(dir + "/whole.h264");
    return netlab::run_command(whole) &&
           netlab::run_command({"ffmpeg", "-v", "error", "-y", "-i", dir + "/whole.h264", "-frames:v", "25", "-c", "copy",
                                "-bsf:v", "filter_units=remove_types=7|8", "-f", "h264", dir + "/head.h264"}) &&
           std::system(("cat '" + dir + "/head.h264' '" + dir + "/whole.h264' > '" + dir + "/clip.h264'").c_str()) == 0 &&
           netlab::run_command({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000",
                                "-t", "2", "-ac", "1", "-f", "alaw", dir + "/clip.alaw"});
}

std::string recordCamera(const std::string &dir)
{
    return std::string(kIdentity) + R"(, "media": {"video": ")" + dir + R"(/clip.h264", "codec": "h264", )"
           R"("width": 320, "height": 240, "fps": 25, "audio": ")" + dir + R"(/clip.alaw", "audio_codec": "g711a"})";
}

// First packet time of each stream of an MP4 (by codec type), from ffprobe.
std::map<std::string, double> firstPacketTimes(const std::string &mp4, const std::string &dir)
{
    const std::string out = dir + "/packets.txt";
    std::system(("ffprobe -v error -show_entries packet=stream_index,pts_time:stream=index,codec_type -of csv=p=0 '" +
                 mp4 + "' > '" + out + "'").c_str());
    std::map<int, std::string> kinds;
    std::map<std::string, double> first;
    // ffprobe prints the packets before the streams: read the stream kinds first.
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(readFile(out));
    std::string line;
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        rows.emplace_back(line.substr(0, comma), line.substr(comma + 1));
        if (rows.back().second == "video" || rows.back().second == "audio")
            kinds[std::atoi(rows.back().first.c_str())] = rows.back().second;
    }
    for (const auto &[index, time] : rows) {
        if (time == "video" || time == "audio")
            continue;
        // packet: stream_index,pts_time
        const std::string kind = kinds.count(std::atoi(index.c_str())) ? kinds[std::atoi(index.c_str())] : index;
        if (!first.count(kind))
            first[kind] = std::atof(time.c_str());
    }
    return first;
}

// A recording that joins the stream mid-GOP: the video starts at the next key frame with
// parameter sets, and the audio with it, within one frame (40 ms), in both file modes.
TEST_F(CliNet, RecordFromMidGopKeepsAudioWithVideo)
{
    std::string why;
    if (!netlab::Lab::available(&why))
        GTEST_SKIP() << why;
    char tmpl[] = "/tmp/ct-cli-rec-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    ASSERT_TRUE(makeMidGopClips(dir)) << "ffmpeg could not make the test clips";
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, recordCamera(dir));
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const bool fragments : {true, false}) {
        SCOPED_TRACE(fragments ? "fragmented" : "plain");
        const std::string mp4 = dir + (fragments ? "/frag.mp4" : "/plain.mp4");
        std::vector<std::string> args = {"record", "--seconds", "2", "--out", mp4, "--all"};
        if (!fragments)
            args.push_back("--no-fragments");
        const CliRun run = cli(args);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const auto first = firstPacketTimes(mp4, dir);
        ASSERT_EQ(first.count("video"), 1u) << readFile(dir + "/packets.txt");
        ASSERT_EQ(first.count("audio"), 1u) << readFile(dir + "/packets.txt");
        EXPECT_LE(std::abs(first.at("video") - first.at("audio")), 0.040)
            << "video " << first.at("video") << " audio " << first.at("audio");
        const std::string errors = dir + "/errors.txt";
        std::system(("ffmpeg -nostdin -v error -i '" + mp4 + "' -f null - 2> '" + errors + "'").c_str());
        EXPECT_EQ(readFile(errors), "");
    }
    netlab::run_command({"rm", "-rf", dir});
}

// A record into a file system without room: here a file size limit (the writes fail with
// EFBIG, as they fail with ENOSPC on a full disk). The program says so and exits 1.
TEST_F(CliNet, RecordIntoAFullFileSystemExits1)
{
    std::string why;
    if (!netlab::Lab::available(&why))
        GTEST_SKIP() << why;
    char tmpl[] = "/tmp/ct-cli-rec-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    ASSERT_TRUE(makeMidGopClips(dir)) << "ffmpeg could not make the test clips";
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, recordCamera(dir));
    start(cams);
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const bool fragments : {true, false}) {
        SCOPED_TRACE(fragments ? "fragmented" : "plain");
        const std::string mp4 = dir + (fragments ? "/frag.mp4" : "/plain.mp4");
        const std::string out = dir + (fragments ? "/frag.out" : "/plain.out");
        // 40 blocks of 512 bytes: far less than 3 s of the clip. SIGXFSZ is ignored (and
        // the program ignores it too), so the writes fail with EFBIG.
        std::vector<std::string> argv = {"/bin/sh", "-c",
                                         "trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\" 2>'" + out + ".err'", cli_,
                                         "--interfaces", "pc0", "--window", "1500",
                                         "record", "--seconds", "3", "--out", mp4, "--all"};
        if (!fragments)
            argv.push_back("--no-fragments");
        const pid_t pid = lab_->spawn(netlab::Side::Pc, argv, out);
        ASSERT_GT(pid, 0);
        const int status = netlab::stop_process(pid, 60000);
        const std::string text = readFile(out) + readFile(out + ".err");
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << text;
        EXPECT_EQ(WEXITSTATUS(status), 1) << text;
        EXPECT_TRUE(contains(text, "WriteFailed")) << text;
        EXPECT_TRUE(contains(text, "File too large")) << text;
        EXPECT_TRUE(contains(text, mp4)) << text;
    }
    netlab::run_command({"rm", "-rf", dir});
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
