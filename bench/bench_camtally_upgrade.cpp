// Firmware upgrade of 32 cameras at once through the engine (CmdUpgrade: one upgrade worker
// thread per camera, step texts through sig_cmdResult) beside ZEPLDevice::upgradeFimrware
// called on 32 threads directly, on two disjoint sets of 32 cameras. The upload phase runs
// from the first "StartUploadData" plus the upgrade's fixed 500 ms pause before its first
// chunk to the last "UploadSuccess"; the burn that follows is paced by the camera's polling
// and reported on its own.
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_camtally.h"
#include "ipccommand.h"
#include "ipcevent.h"

namespace ctbench {

namespace {

// Step times of a batch of upgrades; fed from any thread.
struct UpgradeSpan {
    // Guards every field, because step is called from the baseline threads and from the engine's
    // signal handler.
    std::mutex lock;
    // Starting at max and min makes the first std::min or std::max take the real time.
    Clock::time_point first_start = Clock::time_point::max();
    Clock::time_point last_upload = Clock::time_point::min();
    Clock::time_point last_burn = Clock::time_point::min();
    int uploads = 0;
    int burns = 0;

    // Reads the clock before taking the lock, so lock waits do not shift the recorded time. Keeps
    // the earliest start and the latest upload and burn.
    void step(int step)
    {
        auto now = Clock::now();
        std::lock_guard<std::mutex> g(lock);
        if (step == StartUploadData)
            first_start = std::min(first_start, now);
        if (step == UploadSuccess) {
            last_upload = std::max(last_upload, now);
            ++uploads;
        }
        if (step == BurnFinish) {
            last_burn = std::max(last_burn, now);
            ++burns;
        }
    }

    // Aggregate rate, with the 500 ms pause added to the first start. For example, 32 uploads of
    // 16.8 MB, starting at 0 ms and last finishing at 4500 ms, give 32 × 16.8 / 4.0 = 134.4 MB/s.
    // Returns -1 when no upload finished.
    double upload_mb_s(double mb_each) const
    {
        if (uploads == 0)
            return -1;
        double s = ms_between(first_start + std::chrono::milliseconds(500), last_upload) / 1000.0;
        return mb_each * uploads / s;
    }
    // From the last upload to the last burn finish; -1 when no burn finished.
    double burn_ms() const { return burns ? ms_between(last_upload, last_burn) : -1; }
};

// Maps the engine's step texts to the step values the direct callback reports, so both ways feed
// UpgradeSpan alike. Any other text gives -1 and is ignored.
int step_of_text(const QString &text)
{
    if (text == "StartUploadData")
        return StartUploadData;
    if (text == "UploadSuccess")
        return UploadSuccess;
    if (text == "BurnFinish")
        return BurnFinish;
    return -1;
}

// Starts one thread per key before joining any, and times until the last thread returns. A key
// missing from the map still gets a thread, which does nothing.
double baseline_upgrade(const QStringList &keys, UpgradeSpan &span)
{
    std::vector<std::thread> threads;
    auto t0 = Clock::now();
    for (const auto &k : keys)
        threads.emplace_back([&span, dev = DeviceMap::find(k)] {
            if (dev)
                dev->upgradeFimrware([&span](UpgradeFirmwareStep s, int) { span.step(s); });
        });
    for (auto &t : threads)
        t.join();
    return ms_since(t0);
}

double engine_upgrade(const QStringList &keys, UpgradeSpan &span, int *ok)
{
    QObject ctx;
    int finished = 0;
    Clock::time_point last{};
    *ok = 0;
    // Both connections use ctx as the receiver, so they end when this function returns.
    QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdResult, &ctx,
                     [&span](const QString &, const QString &text) {
                         if (int s = step_of_text(text); s >= 0)
                             span.step(s);
                     });
    QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, &ctx, [&](int cmd, const QString &, int ret) {
        if (cmd != CmdUpgrade)
            return;
        ++finished;
        *ok += ret == 0;
        last = Clock::now();
    });
    auto t0 = Clock::now();
    for (const auto &k : keys)
        Q_EMIT IPCEvent::instance()->sig_sendCommand(CmdUpgrade, k, 0, QVariant());
    // Commands go out back to back. The wait allows 180 s, polling every 5 ms, and the time runs
    // to the last CmdUpgrade finish, or is -1.
    bool all = wait_until([&] { return finished >= keys.size(); }, 180000, 5);
    return all ? ms_between(t0, last) : -1;
}

} // namespace

namespace {

// One value per round for each figure, for median and range printing. uploads totals
// "UploadSuccess" steps over all rounds.
struct Figures {
    std::vector<double> mb_s, burn_ms, whole_ms;
    int uploads = 0;
    int finished_ok = 0;

    void add(const UpgradeSpan &span, double mb_each, double whole)
    {
        mb_s.push_back(span.upload_mb_s(mb_each));
        burn_ms.push_back(span.burn_ms());
        whole_ms.push_back(whole);
        uploads += span.uploads;
    }
};

// The upper middle for even sizes; -1 when empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void print_row(const char *what, const char *unit, const std::vector<double> &a, const std::vector<double> &b)
{
    // Dereferencing the min and max needs non-empty vectors. run calls bench_upgrade only with 64
    // or more keys, so at least one round ran.
    auto [amin, amax] = std::minmax_element(a.begin(), a.end());
    auto [bmin, bmax] = std::minmax_element(b.begin(), b.end());
    printf("  %-34s %7.0f %-4s (%4.0f-%4.0f)  %7.0f %-4s (%4.0f-%4.0f)\n", what, median(a), unit, *amin, *amax,
           median(b), unit, *bmin, *bmax);
}

} // namespace

// Rounds alternate between the two ways on fresh sets of cameras, so machine load hits both.
void bench_upgrade(const QStringList &keys, double payload_mb)
{
    Figures engine, base;
    int rounds = 0;
    // Round r uses keys 64r to 64r+31 for the baseline and 64r+32 to 64r+63 for the engine, so no
    // camera is upgraded twice. With 250 keys, all three rounds fit in 192 keys.
    for (; rounds < 3 && keys.size() >= (rounds + 1) * 2 * kUpgradeCameras; ++rounds) {
        UpgradeSpan b, e;
        int ok = 0;
        double whole = baseline_upgrade(keys.mid(rounds * 2 * kUpgradeCameras, kUpgradeCameras), b);
        base.add(b, payload_mb, whole);
        whole = engine_upgrade(keys.mid(rounds * 2 * kUpgradeCameras + kUpgradeCameras, kUpgradeCameras), e, &ok);
        engine.add(e, payload_mb, whole);
        engine.finished_ok += ok;
    }
    printf("\nupgrade of a %.1f MB firmware image to %d cameras at once (burn_step 100), median of %d rounds\n",
           payload_mb, kUpgradeCameras, rounds);
    printf("  %-34s %24s  %24s\n", "", "CmdUpgrade (min-max)", "direct x32 (min-max)");
    print_row("upload, aggregate", "MB/s", engine.mb_s, base.mb_s);
    print_row("burn: last upload -> last finish", "ms", engine.burn_ms, base.burn_ms);
    print_row("whole batch (engine incl. reboot)", "ms", engine.whole_ms, base.whole_ms);
    // The engine's expected count is rounds × 32. Only "UploadSuccess" is counted for the direct
    // way, since its finish codes are not collected.
    printf("  %-34s %d of %d \"UploadSuccess\", %d finished with 0; direct: %d \"UploadSuccess\"\n",
           "engine", engine.uploads, rounds * kUpgradeCameras, engine.finished_ok, base.uploads);
}

} // namespace ctbench
