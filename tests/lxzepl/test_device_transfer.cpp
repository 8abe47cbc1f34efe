// Firmware upgrade and file import by the device object against camsim, with files written
// by camfile: the step sequence, the chunk size by firmware version, the camera's check of
// what it received, failure on old firmware ending in a reboot request, aborts, and a table
// of faults (refused, stalled or cut burns, refused finishes, closed connections) with the
// steps, requests and library result each ends in. Also: a second connect closes the first
// connection, and the thread's last library result after a refused request.
#include <QString>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "lx_net_fixture.h"

namespace {

// Collects every (step, value) pair the progress callback reports; each member locks the mutex, so
// entries may be added on one thread and read on another.
struct Steps {
    std::mutex lock;
    std::vector<std::pair<int, int>> list;
    void add(int step, int value)
    {
        std::lock_guard<std::mutex> g(lock);
        list.push_back({step, value});
    }
    int last()
    {
        std::lock_guard<std::mutex> g(lock);
        // Gives -1 when nothing has been reported yet, so an empty run never equals a real step.
        return list.empty() ? -1 : list.back().first;
    }
    std::vector<int> steps()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<int> out;
        // Repeated entries are merged only for step 5, so a run such as 0,2,4,5,5,5,6 becomes
        // 0,2,4,5,6. Other repeats stay, which is why the upgrade test expects 11 twice.
        for (auto &s : list)
            if (out.empty() || out.back() != s.first || s.first != 5) // collapse upload progress
                out.push_back(s.first);
        return out;
    }
};

class LxTransfer : public LxNet {
protected:
    // Returns an empty string when CAMFILE is unset or the command exits non-zero; callers treat
    // empty as failure.
    std::string make_file(const char *kind, const std::string &extra = "")
    {
        const char *camfile = getenv("CAMFILE");
        if (!camfile)
            return "";
        // The file goes into camsim's directory, named after the kind, so a firmware and a config
        // file in one test do not overwrite each other.
        std::string out = camsim_->dir() + "/" + kind + ".bin";
        // Every file made here is for model IPC-2130 and carries 300000 random bytes. The extra
        // arguments are appended unquoted after the output path.
        std::string cmd = std::string(camfile) + " " + kind + " --model IPC-2130 --random-bytes 300000 --out " + out +
                          " " + extra;
        return std::system(cmd.c_str()) == 0 ? out : "";
    }
    // Reads camsim's event log and keeps the length of each "request" event with this code, in log
    // order. The events are freed before returning.
    std::vector<long> request_lengths(int code)
    {
        auto all = camsim_->events();
        std::vector<long> out;
        for (cJSON *e : all) {
            const cJSON *c = cJSON_GetObjectItem(e, "code");
            const cJSON *ev = cJSON_GetObjectItem(e, "event");
            if (cJSON_IsNumber(c) && c->valueint == code && std::string(ev->valuestring) == "request")
                out.push_back((long)cJSON_GetObjectItem(e, "length")->valuedouble);
        }
        netlab::CamsimProcess::free_events(all);
        return out;
    }
    // Counts only the requests camsim logged; it does not show whether the camera answered them.
    size_t requests(int code) { return request_lengths(code).size(); }
    // True when camsim logged the close of the camera's connection number conn.
    bool closed(int conn)
    {
        auto all = camsim_->events();
        bool seen = false;
        for (cJSON *e : all) {
            const cJSON *ev = cJSON_GetObjectItem(e, "event");
            const cJSON *c = cJSON_GetObjectItem(e, "conn");
            if (cJSON_IsString(ev) && std::string(ev->valuestring) == "close" && cJSON_IsNumber(c) &&
                c->valueint == conn)
                seen = true;
        }
        netlab::CamsimProcess::free_events(all);
        return seen;
    }
    // Starts a scenario with one camera on 192.168.50.x, with keys spliced into its configuration.
    // Returns nullptr when the fixture skipped. It also returns nullptr when the search found
    // nothing, and otherwise hands the first found camera to connected().
    std::shared_ptr<ZEPLDevice> camera(const std::string &keys)
    {
        netlab::ScenarioBuilder cams;
        cams.subnet("192.168.50", 101, 1, keys);
        start(cams);
        if (IsSkipped())
            return nullptr;
        auto found = search();
        EXPECT_EQ(found.size(), 1);
        return found.empty() ? nullptr : connected(found[0]);
    }
};

TEST_F(LxTransfer, UpgradeRunsThroughEveryStep)
{
    auto dev = camera(R"("version": "V01.06.57", "burn_step": 50)");
    ASSERT_TRUE(dev);
    std::string file = make_file("firmware");
    ASSERT_FALSE(file.empty()) << "camfile";
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(file)), LXt_Success);
    EXPECT_TRUE(dev->isFirmwareFileModelMatched());
    Steps steps;
    ASSERT_EQ(dev->upgradeFimrware([&](UpgradeFirmwareStep s, int v) { steps.add(s, v); }), LXt_Success);
    // The full step order of a successful upgrade, with the run of step-5 upload progress reports
    // collapsed to one entry.
    EXPECT_EQ(steps.steps(), (std::vector<int>{0, 2, 4, 5, 6, 8, 10, 11, 11, 12}));
    // Reads the raw list: the entry before the final step must carry 100.
    EXPECT_EQ(steps.list[steps.list.size() - 2].second, 100) << "the last burn step";
    auto chunks = request_lengths(0x4682);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), 32768) << "V01.06.57 takes 32 KiB chunks";
    EXPECT_EQ(dev->getDevStatus(), DevIdle);
    // The finish request 0x4686 must reach the camera exactly once, even though step 11 is
    // reported twice.
    EXPECT_EQ(request_lengths(0x4686).size(), 1u) << "finished once";
}

TEST_F(LxTransfer, OldFirmwareTakesSmallChunks)
{
    auto dev = camera(R"("version": "V01.06.56", "burn_step": 100)");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(make_file("firmware"))), LXt_Success);
    EXPECT_EQ(dev->upgradeFimrware(nullptr), LXt_Success);
    auto chunks = request_lengths(0x4682);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), 4096) << "below V01.06.57 chunks are 4 KiB";
    // Chunk count is the ceiling of 300000 / 4096: (300000 + 4095) / 4096 = 74, since 73 chunks
    // hold only 299008 bytes.
    EXPECT_EQ(chunks.size(), (300000u + 4095u) / 4096u);
}

TEST_F(LxTransfer, RefusedFinishOnOldFirmwareRequestsAReboot)
{
    // camsim answers request 0x4683 with result 151. V01.06.27 is a version for which the version
    // rules require a reboot after a failed upgrade.
    auto dev = camera(R"("version": "V01.06.27", "tcp_results": {"0x4683": 151})");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(make_file("firmware"))), LXt_Success);
    Steps steps;
    EXPECT_EQ(dev->upgradeFimrware([&](UpgradeFirmwareStep s, int v) { steps.add(s, v); }), LXt_Failed);
    EXPECT_EQ(steps.steps().back(), VerifyDataFail);
    EXPECT_EQ(request_lengths(0x4686).size(), 1u) << "the upgrade was finished";
    // The failure path still sends the finish request, then one reboot request, 0x3A80.
    EXPECT_EQ(request_lengths(0x3A80).size(), 1u) << "and the old camera rebooted";
}

TEST_F(LxTransfer, AbortDuringTheBurn)
{
    auto dev = camera(R"("version": "V01.09.45", "burn_step": 10)");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkFirmwareFile(QString::fromStdString(make_file("firmware"))), LXt_Success);
    // The callback uses a plain pointer to the device that dev keeps alive for the whole test.
    ZEPLDevice *raw = dev.get();
    LXt_Error result = dev->upgradeFimrware([&](UpgradeFirmwareStep s, int) {
        // Setting the device idle from inside the burn-progress callback is how this test aborts.
        // The upgrade then fails without ever sending the finish request.
        if (s == BurnStep)
            raw->setDevStatus(DevIdle);
    });
    EXPECT_EQ(result, LXt_Failed);
    EXPECT_TRUE(request_lengths(0x4686).empty()) << "an abort in the burn sends no finish";
}

TEST_F(LxTransfer, ImportOfAConfigurationFile)
{
    auto dev = camera(R"("version": "V01.06.56")");
    ASSERT_TRUE(dev);
    ASSERT_EQ(ZEPLDevice::checkConfigFile(QString::fromStdString(make_file("config"))), LXt_Success);
    Steps steps;
    std::vector<int> kinds;
    // The import callback also reports a file kind, which is recorded beside each step.
    ASSERT_EQ(dev->importConfigFile([&](int kind, ImportFileStep s, int v) {
        kinds.push_back(kind);
        steps.add(s, v);
    }),
              LXt_Success);
    EXPECT_EQ(steps.steps(), (std::vector<int>{0, 2, 4, 5, 6}));
    EXPECT_EQ(kinds.front(), 0) << "configuration files report kind 0";
    auto chunks = request_lengths(0x4882);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), 4096);
    // camsim logs an "import" event whose crc_ok field tells whether the received upload matched
    // the header it was sent.
    auto all = camsim_->events();
    bool checked = false;
    for (cJSON *e : all) {
        const cJSON *ev = cJSON_GetObjectItem(e, "event");
        if (cJSON_IsString(ev) && std::string(ev->valuestring) == "import" && cJSON_IsTrue(cJSON_GetObjectItem(e, "crc_ok")))
            checked = true;
    }
    netlab::CamsimProcess::free_events(all);
    EXPECT_TRUE(checked) << "the camera found the upload matching the header";
}

// Keeps a transfer bounded even where the code under test would poll forever: past the bound
// the device is set idle, which ends every transfer.
class Watchdog {
public:
    // The thread waits with a predicate, so a destructor that runs before the wait begins is still
    // seen through done_. If the wait times out, the device is set idle.
    Watchdog(ZEPLDevice &dev, int ms)
        : thread_([this, &dev, ms] {
              std::unique_lock<std::mutex> g(lock_);
              if (!wake_.wait_for(g, std::chrono::milliseconds(ms), [this] { return done_; }))
                  dev.setDevStatus(DevIdle);
          })
    {
    }
    // done_ is set under the lock before the notify, then join waits for the thread. The device
    // reference in the lambda must outlive the Watchdog.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    // Declared last so that lock_, wake_ and done_ are constructed before the thread starts using
    // them.
    std::thread thread_;
};

// What the progress function does when its trigger step (and value, unless -1) comes.
enum class Act { None, AbortTransfer, SetIdle };

struct FaultCase {
    const char *name;
    bool import; // a configuration import instead of a firmware upgrade
    const char *keys;
    int stall_limit_ms; // 0: the default
    Act act;
    int act_step;
    // -1 means any value at act_step; otherwise the action waits for this exact value.
    int act_value;
    bool abort_accepted; // what abortTransfer() answers at the trigger
    LXt_Error result;
    int last_step;
    int last_result; // ZEPLDevice::lastLibraryResult() after the transfer
    std::vector<std::pair<int, size_t>> requests; // request code, times camsim received it
};

// Gives gtest the case name instead of a byte dump when it prints a failing parameter.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// One row per fault: the camsim keys that cause it, an optional action at a trigger step, and the
// expected outcome. BurnStuckAt50 is the only row with a stall limit of its own, 1500 ms. The rows
// set idle or call abortTransfer only at the trigger step shown.
const FaultCase kFaults[] = {
    {"BurnRefusedFrom50", false,
     R"("version": "V01.09.45", "burn_step": 50, "burn_fail_at": {"percent": 50, "action": "refuse", "result": 151})",
     0, Act::None, -1, -1, false, LXt_Failed, BurnFail, 151, {{0x4686, 1}}},
    {"BurnStuckAt50", false, R"("version": "V01.09.45", "burn_step": 50, "burn_stuck_at": 50)", 1500, Act::None, -1,
     -1, false, LXt_Failed, BurnFail, 108, {{0x4686, 1}}},
    {"BurnConnectionClosed", false,
     R"("version": "V01.09.45", "burn_step": 50, "burn_fail_at": {"percent": 50, "action": "close"})", 0, Act::None,
     -1, -1, false, LXt_Failed, BurnFail, 103, {{0x4686, 0}}},
    {"AbortAfterTheLastChunk", false, R"("version": "V01.09.45")", 0, Act::AbortTransfer, Uploading, 100, true,
     LXt_Failed, Uploading, 0, {{0x4683, 0}, {0x4684, 0}, {0x4686, 1}}},
    {"IdleAfterTheLastChunkOfOldFirmware", false, R"("version": "V01.06.27")", 0, Act::SetIdle, Uploading, 100, true,
     LXt_Failed, Uploading, 0, {{0x4684, 0}, {0x4686, 1}, {0x3A80, 1}}},
    {"AbortDuringTheBurnIsRefused", false, R"("version": "V01.09.45", "burn_step": 50)", 0, Act::AbortTransfer,
     BurnStep, 50, false, LXt_Success, BurnFinish, 100, {{0x4684, 1}, {0x4686, 1}}},
    {"UploadConnectionClosed", false,
     R"("version": "V01.09.45", "upload_fail_at": {"percent": 50, "action": "close"})", 0, Act::None, -1, -1, false,
     LXt_Failed, Uploading, 108, {{0x4683, 0}, {0x4686, 0}}},
    {"ImportFinishRefused", true, R"("version": "V01.09.45", "tcp_results": {"0x4883": 151})", 0, Act::None, -1, -1,
     false, LXt_Failed, ImportVerifyFail, 151, {{0x4883, 1}, {0x4884, 1}}},
    {"ImportAbortedWhileUploading", true, R"("version": "V01.06.56")", 0, Act::AbortTransfer, ImportUploading, -1,
     true, LXt_Failed, ImportUploading, 0, {{0x4883, 0}, {0x4884, 1}}},
};

// The burn stall limit is set through a static call, so it would carry into later tests unless it
// is reset here.
class LxTransferFault : public LxTransfer, public ::testing::WithParamInterface<FaultCase> {
protected:
    void TearDown() override
    {
        // Zero restores the default limit, as on FaultCase::stall_limit_ms.
        ZEPLDevice::setBurnStallLimitMs(0);
        LxTransfer::TearDown();
    }
};

TEST_P(LxTransferFault, EndsWithItsStepRequestsAndResult)
{
    const FaultCase &c = GetParam();
    // Set before the camera is started and connected, so the whole transfer runs under the case's
    // limit.
    ZEPLDevice::setBurnStallLimitMs(c.stall_limit_ms);
    auto dev = camera(c.keys);
    ASSERT_TRUE(dev);
    const QString file = QString::fromStdString(make_file(c.import ? "config" : "firmware"));
    ASSERT_EQ(c.import ? ZEPLDevice::checkConfigFile(file) : ZEPLDevice::checkFirmwareFile(file), LXt_Success);
    Steps steps;
    std::vector<bool> answers; // one per action taken
    auto on_step = [&](int step, int value) {
        steps.add(step, value);
        // The action fires at most once: the first time the step, and the value unless it is -1,
        // match. After that answers is non-empty and later matches are ignored.
        if (c.act == Act::None || step != c.act_step || (c.act_value >= 0 && value != c.act_value) || !answers.empty())
            return;
        if (c.act == Act::SetIdle)
            dev->setDevStatus(DevIdle);
        // For SetIdle there is no answer to record, so true is stored only to mark that the
        // trigger came.
        answers.push_back(c.act == Act::AbortTransfer ? dev->abortTransfer() : true);
    };
    LXt_Error result;
    int last_result;
    {
        // Caps each transfer at 90 s by forcing the device idle. Its destructor joins before the
        // checks below run.
        Watchdog bound(*dev, 90000);
        result = c.import ? dev->importConfigFile([&](int, ImportFileStep s, int v) { on_step(s, v); })
                          : dev->upgradeFimrware([&](UpgradeFirmwareStep s, int v) { on_step(s, v); });
        // Read on this thread right after the transfer, because the result is kept per thread (see
        // LastLibraryResultIsTheCamerasCodePerThread).
        last_result = ZEPLDevice::lastLibraryResult();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(steps.last(), c.last_step);
    EXPECT_EQ(last_result, c.last_result);
    if (c.act != Act::None) {
        ASSERT_EQ(answers.size(), 1u) << "the trigger step came";
        EXPECT_EQ(answers[0], c.abort_accepted);
    }
    for (const auto &r : c.requests)
        EXPECT_EQ(requests(r.first), r.second) << "requests 0x" << std::hex << r.first;
    // Whatever the fault, the device must end idle and have no transfer left to abort.
    EXPECT_EQ(dev->getDevStatus(), DevIdle);
    EXPECT_FALSE(dev->abortTransfer()) << "no transfer runs any more";
}

// Test names come from FaultCase::name.
INSTANTIATE_TEST_SUITE_P(Faults, LxTransferFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST_F(LxTransfer, SecondConnectClosesTheFirstConnection)
{
    auto dev = camera(R"("version": "V01.09.45")");
    ASSERT_TRUE(dev);
    // Connects a device that camera() already connected. The old connection must close and the new
    // one must reach ChannelConnected.
    ASSERT_EQ(dev->connect(5000), LXt_Success);
    EXPECT_TRUE(wait_until([&] { return dev->getConnectStatus() == ChannelConnected; }, 5000));
    // closed(1) looks for camsim's close event for connection number 1, the connection made by
    // camera().
    EXPECT_TRUE(wait_until([&] { return closed(1); }, 5000)) << "camsim saw the first connection close";
    EXPECT_EQ(dev->rebootDevice(), LXt_Success) << "the new connection carries requests";
}

TEST_F(LxTransfer, LastLibraryResultIsTheCamerasCodePerThread)
{
    auto dev = camera(R"("version": "V01.09.45", "tcp_results": {"0x3A80": 151})");
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->rebootDevice(), LXt_DeviceFailed);
    EXPECT_EQ(ZEPLDevice::lastLibraryResult(), 151);
    int other = -1;
    // A thread that has made no request reads 0. The 151 above belongs only to the test thread.
    std::thread([&] { other = ZEPLDevice::lastLibraryResult(); }).join();
    EXPECT_EQ(other, 0) << "a thread that made no request";
    EXPECT_EQ(dev->syncDeviceTime(), LXt_Success);
    EXPECT_EQ(ZEPLDevice::lastLibraryResult(), ZEPL_OK);
}

} // namespace
