// Upgrade benchmark: a 16 MiB firmware image (written by camfile) uploaded through
// ZEPLDevice::upgradeFimrware to one camera and to 16 cameras at once, in MB/s of upload
// (from the start of the upload to the camera's acceptance), beside the same chunks sent
// with the libzepl step exports directly in the same run.
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "camsim_process.h"
#include "fileimage.h"
#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/ZEPLSdk.h"
#include "netlab.h"
#include "scenario_builder.h"
#include "zepldevice_p.h"

namespace {

using Clock = std::chrono::steady_clock;
// Number of cameras simulated and uploaded to in the parallel case.
constexpr int kCameras = 16;

std::vector<std::shared_ptr<ZEPLDevice>> connect_all(const QList<_tag_wqs_lan_search_userdata_s> &found)
{
    std::vector<std::shared_ptr<ZEPLDevice>> devices;
    for (const auto &rec : found) {
        auto dev = std::make_shared<ZEPLDevice>();
        dev->setUserData(rec);
        dev->setParam(rec.address, rec.tcp_port);
        dev->setLogin("admin", "583920");
        dev->connect(5000);
        devices.push_back(dev);
    }
    // Waits up to 250 × 20 ms = 5 s for every device to reach ChannelConnected. It returns the
    // devices even if some never do.
    for (int i = 0; i < 250; ++i) {
        bool all = true;
        for (auto &d : devices)
            all = all && d->getConnectStatus() == ChannelConnected;
        if (all)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return devices;
}

// The upload phase of every device's upgrade: from "StartUploadData" (plus the upgrade's
// fixed 500 ms pause before the first chunk) to "UploadSuccess". The burn that follows is
// paced by the camera and not counted.
std::mutex g_span_lock;
// The combined upload span across all devices in one upgrade_upload call: earliest adjusted start
// to latest UploadSuccess. upgrade_upload resets both before each run.
Clock::time_point g_first_start = Clock::time_point::max(), g_last_done = Clock::time_point::min();

double device_upload(ZEPLDevice &dev)
{
    Clock::time_point started{}, done{};
    LXt_Error r = dev.upgradeFimrware([&](UpgradeFirmwareStep s, int) {
        if (s == StartUploadData)
            started = Clock::now() + std::chrono::milliseconds(500);
        if (s == UploadSuccess)
            done = Clock::now();
    });
    std::lock_guard<std::mutex> g(g_span_lock);
    g_first_start = std::min(g_first_start, started);
    g_last_done = std::max(g_last_done, done);
    // The result is only a success flag; the timing goes through the shared span.
    return r == LXt_Success ? 1 : -1;
}

double upgrade_upload(std::vector<std::shared_ptr<ZEPLDevice>> &devices, int count, double mb)
{
    g_first_start = Clock::time_point::max();
    g_last_done = Clock::time_point::min();
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int k = 0; k < count; ++k)
        threads.emplace_back([&, k] { ok += device_upload(*devices[(size_t)k]) > 0; });
    for (auto &th : threads)
        th.join();
    double s = std::chrono::duration<double>(g_last_done - g_first_start).count();
    // For example, 16 devices of 16.78 MB over an 8 s span give about 33.6 MB/s. Any failed device
    // makes the whole figure -1.
    return ok.load() == count ? mb * count / s : -1;
}

// The same chunks through the libzepl exports alone (no steps, no pacing).
double direct_upload(ZEPLDevice &dev, const lxzepl::FileImage &image)
{
    // Uses the device's existing command connection, so the upload runs on the same link the
    // upgradeFimrware path used.
    ZEPL_HANDLE h = ZEPLDeviceImpl::of(dev)->commandHandle();
    auto t = Clock::now();
    if (ZEPL_StartUpgrade(h, image.header(), (int)image.headerSize()) != ZEPL_OK ||
        ZEPL_StartUploadUpgradeData(h) != ZEPL_OK)
        return -1;
    // 32 KiB chunks, each call waiting for ZEPL_OK before the next.
    for (size_t off = 0; off < image.payloadSize(); off += 32768) {
        int n = (int)std::min<size_t>(32768, image.payloadSize() - off);
        if (ZEPL_UploadUpgradeData(h, image.payload() + off, n) != ZEPL_OK)
            return -1;
    }
    int r = ZEPL_FinishUploadUpgradeData(h);
    // Timed through ZEPL_FinishUploadUpgradeData; ZEPL_FinishUpgrade is left outside the
    // measurement.
    double s = std::chrono::duration<double>(Clock::now() - t).count();
    ZEPL_FinishUpgrade(h);
    return r == ZEPL_OK ? s : -1;
}

double parallel(std::vector<std::shared_ptr<ZEPLDevice>> &devices, int count,
                const std::function<double(ZEPLDevice &)> &one, double mb)
{
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    auto t = Clock::now();
    for (int k = 0; k < count; ++k)
        threads.emplace_back([&, k] { ok += one(*devices[(size_t)k]) > 0; });
    for (auto &th : threads)
        th.join();
    double s = std::chrono::duration<double>(Clock::now() - t).count();
    // Wall time from before the threads start, so thread start-up is included. Any failure returns
    // -1.
    return ok.load() == count ? mb * count / s : -1;
}

} // namespace

int main()
{
    std::string why;
    const char *camfile = getenv("CAMFILE");
    if (!netlab::Lab::available(&why) || !camfile) {
        // A missing lab or an unset CAMFILE is a skip with status 0.
        printf("bench_upgrade skipped: %s\n", camfile ? why.c_str() : "set CAMFILE");
        return 0;
    }
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, kCameras, R"("version": "V01.09.45", "burn_step": 100)");
    netlab::Lab lab({{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}});
    netlab::CamsimProcess camsim;
    if (!lab.ok() || !camsim.start(lab, cams.json(), &why) || !lab.enterPc()) {
        fprintf(stderr, "lab: %s %s\n", lab.error().c_str(), why.c_str());
        return 1;
    }
    std::string file = camsim.dir() + "/firmware.rom";
    std::string cmd = std::string(camfile) + " firmware --model IPC-2130 --random-bytes 16777216 --out " + file;
    // The generated file must pass checkFirmwareFile before the benchmark uses its image through
    // currentFileImage.
    if (std::system(cmd.c_str()) != 0 || ZEPLDevice::checkFirmwareFile(QString::fromStdString(file)) != LXt_Success)
        return 1;
    setenv("ZEPL_LAN_INTERFACES", "pc0", 1);
    ZEPLSdk::init(nullptr, 128, 1, 30);
    QList<_tag_wqs_lan_search_userdata_s> found;
    // Up to five searches 700 ms apart, stopping once all kCameras have answered.
    for (int i = 0; i < 5 && found.size() < kCameras; ++i) {
        ZEPLSdk::lanSearchOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        found = ZEPLSdk::getSearchedDeviceUserdatas();
    }
    auto devices = connect_all(found);
    auto image = lxzepl::currentFileImage(lxzepl::FileKind::Firmware);
    // Rate uses the image payload only. For a 16,777,216-byte payload this is about 16.78 MB.
    double mb = image->payloadSize() / 1e6;
    printf("upload of a 16 MiB firmware image (MB/s, stop-and-wait 32 KiB chunks)\n");
    printf("  %-30s %14s %16s\n", "", "upgradeFimrware", "libzepl exports");
    printf("  %-30s %14.1f %16.1f\n", "1 camera", upgrade_upload(devices, 1, mb),
           parallel(devices, 1, [&](ZEPLDevice &d) { return direct_upload(d, *image); }, mb));
    printf("  %-30s %14.1f %16.1f\n", "16 cameras at once (total)", upgrade_upload(devices, kCameras, mb),
           parallel(devices, kCameras, [&](ZEPLDevice &d) { return direct_upload(d, *image); }, mb));
    // Devices disconnect and are destroyed before ZEPLSdk::release tears down the SDK.
    for (auto &d : devices)
        d->disconnect();
    devices.clear();
    ZEPLSdk::release();
    lab.leave();
    return 0;
}
