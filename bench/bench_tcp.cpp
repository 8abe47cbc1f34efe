// Connection benchmarks against camsim in private namespaces:
//  1. 250 cameras connected at once: time until every one reports status 1; threads and
//     resident memory of this process with 250 idle connections beside the same figures
//     before the library started; CPU used while they idle for 10 s beside 10 s without them.
//  2. Request/answer round trip through the library beside a bare blocking socket doing the
//     same request to the same simulated camera.
//  3. Upload of 32 KiB chunks (ZEPL_UploadUpgradeData in a loop) beside a bare socket
//     stop-and-wait loop sending the same chunks, to one camera and to 16 cameras at once.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <zlib.h>

#include "bare_client.h"
#include "camsim_process.h"
#include "netlab.h"
#include "scenario_builder.h"
#include "zepl_sdk.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 250;
// Upload chunk size for both clients: 16 MiB makes 512 chunks, 4 MiB makes 128.
constexpr uint32_t kChunk = 32768;

std::mutex g_lock;
// Handles currently reported connected. on_connect adds and removes them on library threads; the
// benchmarks poll the set under g_lock.
std::set<ZEPL_HANDLE> g_connected;

void on_connect(ZEPL_HANDLE h, int status, uint64_t)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (status == ZEPL_CONN_CONNECTED)
        g_connected.insert(h);
    else
        g_connected.erase(h);
}

// Scans /proc/self/status token by token for "name:" and returns the number after it (kB for
// VmRSS), or -1 if the field is absent. Non-matching lines are skipped up to 4096 characters.
long status_field(const char *name)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == std::string(name) + ":") {
            in >> value;
            break;
        }
        in.ignore(4096, '\n');
    }
    return value;
}

double cpu_seconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    // User plus system CPU of the whole process, in seconds, so library threads are included.
    return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + (double)u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

double idle_cpu_ms(int seconds)
{
    double before = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // CPU consumed while this thread only sleeps, that is, by other threads of the process.
    return (cpu_seconds() - before) * 1000.0;
}

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void bench_connect(const netlab::ScenarioBuilder &cams)
{
    long threads0 = status_field("Threads"), rss0 = status_field("VmRSS");
    // Baselines are taken before ZEPL_Init so they exclude the library entirely.
    double cpu0 = idle_cpu_ms(10);
    ZEPL_Init(nullptr, 256, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto start = Clock::now();
    for (const auto &c : cams.cameras()) {
        ZEPL_HANDLE h;
        ZEPL_Connect(0, 0, c.ip.c_str(), 0, 2, "admin", "583920", nullptr, 0, 0, 5000, &h);
    }
    double all_ms = -1;
    // Polls every 2 ms for up to 60 s. If not every camera connects, all_ms stays -1 and the
    // printed count shows how many did.
    while (ms_since(start) < 60000) {
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (g_connected.size() == cams.cameras().size()) {
                all_ms = ms_since(start);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A one-second settle after connecting, before threads, memory and idle CPU are sampled.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long threads1 = status_field("Threads"), rss1 = status_field("VmRSS");
    double cpu1 = idle_cpu_ms(10);
    printf("\n%d cameras connected at once\n", kCameras);
    printf("  time until all report status 1: %.0f ms (%zu connected)\n", all_ms, g_connected.size());
    printf("  %-28s %12s %12s\n", "", "before init", "250 idle");
    printf("  %-28s %12ld %12ld\n", "threads", threads0, threads1);
    printf("  %-28s %12ld %12ld\n", "resident memory (KiB)", rss0, rss1);
    printf("  %-28s %12.0f %12.0f\n", "CPU over 10 s idle (ms)", cpu0, cpu1);
    ZEPL_Release();
    // Release does not go through on_connect for every handle here, so the set is emptied by hand
    // before the next benchmark.
    g_connected.clear();
}

ZEPL_HANDLE library_connection(const std::string &ip)
{
    ZEPL_HANDLE h = nullptr;
    ZEPL_Connect(0, 0, ip.c_str(), 0, 2, "admin", "583920", nullptr, 0, 0, 5000, &h);
    // Waits up to 500 × 10 ms = 5 s for on_connect to report this handle. It returns nullptr if
    // that never happens.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (g_connected.count(h))
                return h;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

void bench_round_trip(const std::string &ip)
{
    constexpr int kRounds = 2000;
    ZEPL_Init(nullptr, 16, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ZEPL_HANDLE h = library_connection(ip);
    auto t = Clock::now();
    int ok = 0;
    for (int i = 0; i < kRounds; ++i)
        ok += ZEPL_FactoryTestMic(h) == ZEPL_OK;
    // Average per request in microseconds, failures included. For example, 2000 requests in 300 ms
    // give 150 us.
    double lib_us = ms_since(t) * 1000.0 / kRounds;
    ZEPL_Release();
    g_connected.clear();

    BareClient bare;
    bool logged_in = bare.login(ip, "admin", "583920", 2);
    t = Clock::now();
    int bare_ok = 0;
    // If login failed no requests run, and bare_us reflects an empty loop.
    for (int i = 0; logged_in && i < kRounds; ++i)
        bare_ok += bare.request(0x4C81, nullptr, 0) == 100;
    double bare_us = ms_since(t) * 1000.0 / kRounds;
    printf("\nrequest/answer round trip, %d requests\n", kRounds);
    printf("  %-28s %10.1f us (%d answered)\n", "libzepl", lib_us, ok);
    printf("  %-28s %10.1f us (%d answered)\n", "bare socket", bare_us, bare_ok);
}

std::vector<uint8_t> upgrade_header(uint32_t length, uint32_t crc)
{
    // A 544-byte zeroed header with a few fields filled; all other bytes stay zero.
    std::vector<uint8_t> h(544, 0);
    memcpy(&h[0], "HUFH", 4);
    // Writes v little-endian. For example, put32(60, 0x01000000) leaves bytes 60..63 as 00 00 00
    // 01.
    auto put32 = [&](size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[off + i] = (uint8_t)(v >> (8 * i));
    };
    put32(8, 0xA0000001);
    memcpy(&h[12], "bench", 5);
    put32(28, 1);
    memcpy(&h[36], "IPC-2130", 8);
    memcpy(&h[52], "appfs", 5);
    // Image length and its zlib CRC-32 go at offsets 60 and 64.
    put32(60, length);
    put32(64, crc);
    return h;
}

// One camera's upload through the library: returns bytes sent or 0 on failure.
size_t library_upload(const std::string &ip, const std::vector<uint8_t> &image)
{
    ZEPL_HANDLE h = library_connection(ip);
    auto header = upgrade_header((uint32_t)image.size(), (uint32_t)crc32(0, image.data(), (uInt)image.size()));
    if (!h || ZEPL_StartUpgrade(h, header.data(), 544) != ZEPL_OK || ZEPL_StartUploadUpgradeData(h) != ZEPL_OK)
        return 0;
    for (size_t off = 0; off < image.size(); off += kChunk) {
        // The last chunk may be shorter than kChunk; here both image sizes are exact multiples.
        int r = ZEPL_UploadUpgradeData(h, image.data() + off, (int)std::min<size_t>(kChunk, image.size() - off));
        if (r == ZEPL_ERR_BUF_FULL) {
            // Cancels the loop's += so the same chunk is retried. At off 0 the unsigned
            // wrap-around undoes itself.
            off -= kChunk;
            continue;
        }
        if (r != ZEPL_OK)
            return 0;
    }
    ZEPL_FinishUpgrade(h);
    // Success is reported as the full image size whatever ZEPL_FinishUpgrade returns.
    return image.size();
}

size_t bare_upload(const std::string &ip, const std::vector<uint8_t> &image)
{
    BareClient bare;
    auto header = upgrade_header((uint32_t)image.size(), (uint32_t)crc32(0, image.data(), (uInt)image.size()));
    // Each step waits for its answer before the next, so the bare client is strictly
    // stop-and-wait.
    if (!bare.login(ip, "admin", "583920", 2) || bare.request(0x4680, header.data(), 544) != 100 ||
        bare.request(0x4681, nullptr, 0) != 100)
        return 0;
    for (size_t off = 0; off < image.size(); off += kChunk)
        if (bare.request(0x4682, image.data() + off, (uint32_t)std::min<size_t>(kChunk, image.size() - off)) != 100)
            return 0;
    bare.request(0x4686, nullptr, 0);
    return image.size();
}

// MB/s of `cameras` uploads of `image` at once, each on its own thread.
double parallel_upload(const netlab::ScenarioBuilder &cams, int cameras, const std::vector<uint8_t> &image,
                       bool library)
{
    // Only the library path needs the SDK. The bare path's threads each open their own BareClient.
    if (library)
        ZEPL_Init(nullptr, 64, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::atomic<size_t> total{0};
    auto t = Clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < cameras; ++k)
        threads.emplace_back([&, k] {
            // Thread k uses the k-th simulated camera, so cams must list at least `cameras`
            // entries.
            const std::string &ip = cams.cameras()[(size_t)k].ip;
            // A failed upload adds 0 bytes, which lowers the reported rate rather than aborting.
            total += library ? library_upload(ip, image) : bare_upload(ip, image);
        });
    for (auto &th : threads)
        th.join();
    double seconds = ms_since(t) / 1000.0;
    if (library) {
        ZEPL_Release();
        g_connected.clear();
    }
    // Total bytes over wall time of the slowest thread. For example, 16 × 4 MiB (67.1 MB) in 4 s
    // gives about 16.8 MB/s.
    return total.load() / 1e6 / seconds;
}

void bench_upload(const netlab::ScenarioBuilder &cams)
{
    std::vector<uint8_t> image(16u << 20);
    // Fills the image with an index-derived byte pattern instead of a constant.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (uint8_t)(i * 2654435761u >> 24);
    // The first 4 MiB of the same image, sent to each of the 16 cameras in the parallel case.
    std::vector<uint8_t> part(image.begin(), image.begin() + (4u << 20));
    printf("\nupload of 32 KiB chunks, stop-and-wait\n");
    printf("  %-34s %10s %10s\n", "", "libzepl", "bare");
    printf("  %-34s %7.1f MB/s %7.1f MB/s\n", "1 camera, 16 MiB", parallel_upload(cams, 1, image, true),
           parallel_upload(cams, 1, image, false));
    printf("  %-34s %7.1f MB/s %7.1f MB/s\n", "16 cameras at once, 4 MiB each", parallel_upload(cams, 16, part, true),
           parallel_upload(cams, 16, part, false));
}

} // namespace

int main()
{
    std::string why;
    if (!netlab::Lab::available(&why)) {
        printf("bench_tcp skipped: %s\n", why.c_str());
        return 0;
    }
    netlab::ScenarioBuilder cams;
    // Every simulated camera is given the credentials and auth type that both clients log in with.
    const std::string keys = R"("user": "admin", "password": "583920", "auth_type": 2)";
    cams.subnet("192.168.50", 11, kCameras / 2, keys).subnet("10.20.0", 11, kCameras - kCameras / 2, keys);
    netlab::Lab lab({{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}});
    netlab::CamsimProcess camsim;
    if (!lab.ok() || !camsim.start(lab, cams.json(), &why) || !lab.enterPc()) {
        fprintf(stderr, "lab: %s %s\n", lab.error().c_str(), why.c_str());
        return 1;
    }
    // Order: the connect test first, then a round trip to the first camera, then uploads to the
    // first 1 and 16 cameras.
    bench_connect(cams);
    bench_round_trip(cams.cameras()[0].ip);
    bench_upload(cams);
    lab.leave();
    return 0;
}
