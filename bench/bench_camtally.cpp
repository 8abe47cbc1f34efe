// camtally engine benchmark against 250 simulated cameras in private namespaces: the time
// from the first search command until every camera is connected, the time to apply the
// video settings to all of them and collect every result, a 16 MiB firmware upgrade of 32
// cameras at once and camtally-cli's memory and threads at 250 cameras. Each figure is
// printed beside a baseline made of the same lxzepl calls without the engine, and beside
// the target where the product has one.
#include "bench_camtally.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "appsettings.h"
#include "camsim_process.h"
#include "defaultparams.h"
#include "devparams.h"
#include "fileimage.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "log.h"
#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/ZEPLSdk.h"
#include "netlab.h"
#include "scenario_builder.h"
#include "searchupkeep.h"

namespace ctbench {

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double ms_since(Clock::time_point t)
{
    return ms_between(t, Clock::now());
}

// Blocks only inside a nested QEventLoop, so signals queued from the engine's worker thread keep
// reaching lambdas connected on the main thread. The result is done() evaluated after the loop, so
// a condition met at the deadline still counts.
bool wait_until(const std::function<bool()> &done, int timeout_ms, int poll_ms)
{
    // Skips creating the loop when the condition already holds.
    if (done())
        return true;
    auto start = Clock::now();
    QEventLoop loop;
    QTimer poll;
    // A precise timer keeps polls close to poll_ms (default 1 ms), so a late coarse timer does not
    // stretch measured times.
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(poll_ms);
    // This lambda is the only exit from loop.exec(). It quits once done() holds or elapsed time
    // passes timeout_ms, checked at poll granularity.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || ms_since(start) > timeout_ms)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

long proc_status_field(pid_t pid, const char *name)
{
    // Status lines look like "VmRSS:  1234 kB". Reading whitespace tokens yields the key with its
    // colon and then the number, and the unit is left unread.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key, want = std::string(name) + ":";
    while (in >> key) {
        if (key == want) {
            long value = -1;
            in >> value;
            return value;
        }
        // Skips the rest of a non-matching line. An unreadable file fails the first read, giving
        // -1.
        in.ignore(4096, '\n');
    }
    return -1;
}

ProcessFigures self_figures()
{
    pid_t self = getpid();
    return {proc_status_field(self, "Threads"), proc_status_field(self, "VmRSS"), proc_status_field(self, "VmHWM")};
}

QStringList sorted_keys()
{
    // Snapshot keys come in hash order. Sorting makes the video and upgrade phases pick the same
    // cameras on every run.
    QStringList keys = DeviceMap::snapshot().keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace ctbench

namespace {

using namespace ctbench;

// Searches the library reported as not sent (seen in its critical log line).
std::atomic<int> g_search_failures{0};

// lxzepl and the engine log every connect at info level, and an empty critical line for a
// call on a closed connection; with 250 cameras either would bury the table.
void quiet_messages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Counted before the level filter, so a failed search counts even if its line is not printed.
    if (text.startsWith("LanSearchOnce ret"))
        ++g_search_failures;
    // Debug, info and empty messages are dropped; warnings and above go to stderr.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.isEmpty())
        fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The protocol library writes a line per connection and thread; keep only its warnings.
void quiet_library(const char *line, size_t length, void *)
{
    // Filters on the line prefix. The line is written with its given length, so it need not end in
    // a null byte.
    if (strncmp(line, "[INFO]", 6) != 0 && strncmp(line, "[DEBUG]", 7) != 0)
        fwrite(line, 1, length, stderr);
}

int connected_count(const std::vector<DevicePtr> &devices)
{
    return (int)std::count_if(devices.begin(), devices.end(),
                              [](const DevicePtr &d) { return d->getConnectStatus() == ChannelConnected; });
}

// A search outside the timing, so the baseline connects devices that carry their search
// records as the engine's do.
QList<_tag_wqs_lan_search_userdata_s> search_records(int *rounds)
{
    QList<_tag_wqs_lan_search_userdata_s> found;
    // Up to three rounds, ending once at least kCameras records are in. Each round waits one
    // SearchUpkeep answer window, then takes the whole list again, replacing the previous result.
    for (*rounds = 0; *rounds < 3 && found.size() < kCameras; ++*rounds) {
        if (ZEPLSdk::lanSearchOnce() != LXt_Success)
            fprintf(stderr, "baseline search round %d did not go out\n", *rounds + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(SearchUpkeep::kAnswerWindowMs));
        found = ZEPLSdk::getSearchedDeviceUserdatas();
    }
    return found;
}

// The same connects as the engine makes, from one thread, without worker or map.
double baseline_connect(int *connected, int *search_rounds)
{
    // The library is set up here and released at the end of this function, so the baseline's
    // devices and connections are gone before the engine starts.
    ZEPLSdk::init(nullptr, 128, 1, 30);
    std::vector<DevicePtr> devices;
    for (const auto &rec : search_records(search_rounds)) {
        auto dev = std::make_shared<ZEPLDevice>();
        dev->setUserData(rec);
        dev->setLogin("admin", "583920");
        dev->setParam(rec.address, rec.tcp_port);
        devices.push_back(dev);
    }
    // Timing starts after the search and device setup, so only the connect calls and the wait
    // count. The engine's figure includes its search.
    auto t0 = Clock::now();
    for (auto &d : devices)
        d->connect(kConnectTimeoutMs);
    double ms = -1;
    // Polls every 1 ms for up to 30000 iterations. ms stays -1 unless all kCameras connect, and
    // the connected count is taken either way.
    for (int i = 0; i < 30000 && ms < 0; ++i) {
        if (connected_count(devices) == kCameras)
            ms = ms_since(t0);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *connected = connected_count(devices);
    for (auto &d : devices)
        d->disconnect();
    devices.clear();
    ZEPLSdk::release();
    return ms;
}

bool all_connected_in_map()
{
    DeviceHash map = DeviceMap::snapshot();
    // Fewer than kCameras entries means some cameras were not found yet; each found one must also
    // report ChannelConnected.
    if (map.size() < kCameras)
        return false;
    for (const auto &d : map)
        if (d->getConnectStatus() != ChannelConnected)
            return false;
    return true;
}

// Rounds every 5 s from the start while cameras are missing, as the program's periodic
// search does (a round whose search did not go out finds nobody).
void bench_connect(double baseline_ms, int baseline_connected, int baseline_rounds)
{
    SearchUpkeep upkeep;
    int started = 0;
    Clock::time_point window_end{};
    // After each search round, stamps the time if cameras are still missing. The last such stamp
    // ends the search window, and what follows counts as connecting.
    QObject::connect(&upkeep, &SearchUpkeep::roundProcessed, &upkeep, [&] {
        if (!all_connected_in_map())
            window_end = Clock::now();
    });
    QTimer period;
    QObject::connect(&period, &QTimer::timeout, &upkeep, [&] {
        // A further round starts on the 5 s timer only while the map holds fewer than kCameras
        // devices and fewer than three rounds began, including the first one started below.
        if (DeviceMap::size() < kCameras && started < 3) {
            ++started;
            upkeep.startRound();
        }
    });
    // Search failures are counted process-wide, including the baseline's searches, so only the
    // growth during this phase is printed.
    const int failed_before = g_search_failures.load();
    auto t0 = Clock::now();
    period.start(5000);
    ++started;
    upkeep.startRound();
    // Waits up to 30 s, polling every 2 ms; total stays -1 unless every camera connected.
    bool all = wait_until(all_connected_in_map, 30000, 2);
    double total = all ? ms_since(t0) : -1;
    period.stop();
    DeviceHash map = DeviceMap::snapshot();
    std::vector<DevicePtr> devices(map.begin(), map.end());
    printf("\n%d cameras: start -> every camera connected (status 1)\n", kCameras);
    printf("  %-40s %9.0f ms  (%d connected; target <= 10000 ms)\n", "engine: first search -> last connected", total,
           connected_count(devices));
    double window = ms_between(t0, window_end);
    printf("  %-40s %9.0f ms  (%d rounds of 3 s; searches not sent: %d)\n",
           "  of which search rounds (5 s period)", window, started, g_search_failures.load() - failed_before);
    // Connecting time after the window is the remainder. For example, 7400 ms in total with the
    // last incomplete round at 6000 ms gives 1400 ms.
    printf("  %-40s %9.0f ms\n", "  of which connecting after the last one", all ? total - window : -1);
    printf("  %-40s %9.0f ms  (%d connected; records from %d untimed search rounds)\n",
           "baseline: 250 ZEPLDevice::connect direct", baseline_ms, baseline_connected, baseline_rounds);
}

// Calls setVideoEncoder on each camera in turn on the main thread. Map lookups happen before t0,
// so only the calls are timed. ok counts devices that exist and returned success.
double baseline_video(const QStringList &keys, const video_param_s &param, int *ok)
{
    std::vector<DevicePtr> devices;
    for (const auto &k : keys)
        devices.push_back(DeviceMap::find(k));
    auto t0 = Clock::now();
    *ok = 0;
    for (auto &d : devices)
        *ok += d && d->setVideoEncoder(param) == LXt_Success;
    return ms_since(t0);
}

// Time from the first command to the last CmdSetVideo finish (-1 if not all finished), finishes
// with result 0, and "SetVideoSuccess" texts seen.
struct VideoRound {
    double ms = -1;
    int ok = 0;
    int texts = 0;
};

VideoRound engine_video(const QStringList &keys)
{
    // Both connections use ctx as the receiver, so they are cut when ctx is destroyed and stop
    // touching this round's locals.
    QObject ctx;
    VideoRound r;
    int finished = 0;
    Clock::time_point last{};
    // The time of the last finish ends the measurement, not the wait's return, so the poll
    // interval does not add to the figure.
    QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, &ctx, [&](int cmd, const QString &, int ret) {
        if (cmd != CmdSetVideo)
            return;
        ++finished;
        r.ok += ret == 0;
        last = Clock::now();
    });
    QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdResult, &ctx,
                     [&](const QString &, const QString &text) { r.texts += text == "SetVideoSuccess"; });
    const QVariant video = QVariant::fromValue(defaultParams().video);
    auto t0 = Clock::now();
    for (const auto &k : keys)
        Q_EMIT IPCEvent::instance()->sig_sendCommand(CmdSetVideo, k, video, QVariant());
    // Waits for as many CmdSetVideo finishes as commands were sent, up to 30 s.
    if (wait_until([&] { return finished >= keys.size(); }, 30000))
        r.ms = ms_between(t0, last);
    return r;
}

// The middle element after sorting; for an even count it is the upper of the two middle values.
// The vector must not be empty.
double median3(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Three rounds each, alternating, so a busy moment on the machine hits both sides alike.
void bench_video(const QStringList &keys)
{
    video_param_s param;
    // The baseline sends the engine's default settings through the library's own struct. The
    // assert checks only the size, so the memcpy relies on the field layouts matching.
    static_assert(sizeof param == sizeof(DevVideoPara), "same layout");
    memcpy(&param, &defaultParams().video, sizeof param);
    std::vector<double> engine_ms, base_ms;
    VideoRound first;
    int base_ok = 0;
    for (int round = 0; round < 3; ++round) {
        VideoRound r = engine_video(keys);
        // Only the first engine round's counts are printed beside the medians. base_ok holds the
        // last baseline round's count, since baseline_video resets it.
        if (round == 0)
            first = r;
        engine_ms.push_back(r.ms);
        base_ms.push_back(baseline_video(keys, param, &base_ok));
    }
    printf("\napply video settings to %d cameras, every result collected (3 rounds)\n", (int)keys.size());
    printf("  %-40s %9.0f ms  median, first %.0f ms (%d finished ok, %d \"SetVideoSuccess\"; "
           "target <= 5000 ms)\n",
           "engine: 250 CmdSetVideo -> last result", median3(engine_ms), first.ms, first.ok, first.texts);
    printf("  %-40s %9.0f ms  median, first %.0f ms (%d ok)\n", "baseline: setVideoEncoder, one thread",
           median3(base_ms), base_ms[0], base_ok);
}

// done latches at the first CmdDisconnectAll finish. The wait is bounded at 30 s, and its outcome
// is not checked.
void disconnect_all()
{
    QObject ctx;
    bool done = false;
    QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, &ctx,
                     [&](int cmd, const QString &, int) { done = done || cmd == CmdDisconnectAll; });
    Q_EMIT IPCEvent::instance()->sig_sendCommand(CmdDisconnectAll, QVariant(), QVariant(), QVariant());
    wait_until([&] { return done; }, 30000, 5);
}

std::unique_ptr<QThread> start_engine()
{
    // Defaults and device parameter types are set up before the worker is initialised. The caller
    // must quit and wait for the returned thread.
    initDefaultParams(defaultParams());
    registerDevParaTypes();
    IPCWorker *worker = IPCWorker::instance();
    if (!worker->init())
        return nullptr;
    auto thread = std::make_unique<QThread>();
    // Moved before the thread starts, so the worker's queued slots run on that thread from the
    // start.
    worker->moveToThread(thread.get());
    thread->start();
    return thread;
}

bool write_firmware(const std::string &dir, double *payload_mb)
{
    const char *camfile = getenv("CAMFILE");
    std::string file = dir + "/firmware.rom";
    // Relies on CAMFILE, which main checks before run. The 16777216-byte image must pass the
    // library's firmware check before its path goes into the settings.
    std::string cmd = std::string(camfile) + " firmware --model IPC-2130 --random-bytes 16777216 --out " + file;
    if (std::system(cmd.c_str()) != 0 || ZEPLDevice::checkFirmwareFile(QString::fromStdString(file)) != LXt_Success)
        return false;
    appSettings().upgradeFilePath = QString::fromStdString(file);
    *payload_mb = lxzepl::currentFileImage(lxzepl::FileKind::Firmware)->payloadSize() / 1e6;
    return true;
}

void run(netlab::Lab &lab, const netlab::CamsimProcess &camsim, const ProcessFigures &before)
{
    // The baseline runs before the engine exists. Then come connect, the 250-camera figures,
    // video, upgrade and disconnect, with the CLI last, once the bench's own connections are
    // closed.
    int base_connected = 0, base_rounds = 0;
    double base_ms = baseline_connect(&base_connected, &base_rounds);
    auto thread = start_engine();
    if (!thread) {
        fprintf(stderr, "IPCWorker::init failed\n");
        return;
    }
    bench_connect(base_ms, base_connected, base_rounds);
    // Taken right after the connect phase, with every camera connected, as the engine row of the
    // CLI table.
    ProcessFigures at250 = self_figures();
    QStringList keys = sorted_keys();
    bench_video(keys);
    double payload_mb = 0;
    // Needs at least 64 keys: 32 cameras for the baseline and 32 others for the engine.
    if (keys.size() >= 2 * kUpgradeCameras && write_firmware(camsim.dir(), &payload_mb))
        bench_upgrade(keys, payload_mb);
    else
        printf("\nupgrade skipped: %d cameras in the map or no firmware image\n", (int)keys.size());
    disconnect_all();
    if (const char *cli = getenv("CAMTALLY_CLI"))
        bench_cli(lab, cli, before, at250);
    else
        printf("\ncamtally-cli skipped: set CAMTALLY_CLI\n");
    // The worker thread gets up to 10 s to finish before the library is released.
    thread->quit();
    thread->wait(10000);
    ZEPLSdk::release();
}

} // namespace

int main(int argc, char **argv)
{
    std::string why;
    // Exits with 0 when the lab cannot run or CAMFILE is unset, so a missing environment is a
    // skip, not a failure.
    if (!netlab::Lab::available(&why) || !getenv("CAMFILE")) {
        printf("bench_camtally skipped: %s\n", getenv("CAMFILE") ? why.c_str() : "set CAMFILE");
        return 0;
    }
    // Taken before QCoreApplication and any library setup, for the baseline row of the CLI table.
    const ProcessFigures before = self_figures();
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet_messages);
    zepl_log_set_sink(quiet_library, nullptr);
    netlab::ScenarioBuilder cams;
    // Every simulated camera shares these settings. The user and password match those the baseline
    // sets on its devices.
    const std::string keys = R"("user": "admin", "password": "583920", "auth_type": 2, "burn_step": 100)";
    // Splits the cameras over two subnets from host 11 upward, 125 each. With an odd kCameras, the
    // second subnet would take the extra one.
    cams.subnet("192.168.50", 11, kCameras / 2, keys).subnet("10.20.0", 11, kCameras - kCameras / 2, keys);
    netlab::Lab lab({{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}});
    netlab::CamsimProcess camsim;
    // Stops at the first failing step: lab setup, simulator start or entering the PC namespace.
    if (!lab.ok() || !camsim.start(lab, cams.json(), &why) || !lab.enterPc()) {
        fprintf(stderr, "lab: %s %s\n", lab.error().c_str(), why.c_str());
        return 1;
    }
    // Set before any search in run, so the baseline and the engine both search on pc0.
    setenv("ZEPL_LAN_INTERFACES", "pc0", 1);
    run(lab, camsim, before);
    lab.leave();
    return 0;
}
