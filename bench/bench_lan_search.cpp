// Search benchmark: 250 simulated cameras in private namespaces answer one search round.
// For each answer timing (all at once, or each after a random 0-500 ms) it prints, per round,
// the answers and distinct cameras received within the program's 3000 ms answer window and
// the time from sending to the last answer; the baseline is a bare UDP socket doing the same
// broadcast search on the same segment in the same run.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "camsim_process.h"
#include "netlab.h"
#include "scenario_builder.h"
#include "zepl_sdk.h"

namespace {

using Clock = std::chrono::steady_clock;
// Every round in both clients waits this long after sending. Answers that arrive later are not
// counted, so "last ms" can never exceed it.
constexpr int kWindowMs = 3000;
// The PC end of the lab link. The bare socket binds to it and the lab gives it to pc0 as a /24.
const char *const kPcIp = "192.168.50.10";

struct Round {
    int answers = 0;
    // Distinct SerialNo values. Answers without a readable SerialNo all collapse into one
    // empty-string entry, so they count as one camera.
    std::set<std::string> cameras;
    // Milliseconds from the send to the most recent counted answer; it stays 0 if nothing
    // answered.
    double last_ms = 0;
};

// Guards g_round and g_sent, which library_round writes while the LAN callback thread reads and
// updates them.
std::mutex g_lock;
Round g_round;
Clock::time_point g_sent;

// Returns the SerialNo string of a JSON payload, or an empty string when the payload is null, does
// not parse, or has no string SerialNo. cJSON_GetObjectItem and cJSON_IsString both give a miss on
// a null root, and cJSON_Delete accepts null.
std::string serial_of(const uint8_t *payload, int length)
{
    cJSON *root = payload ? cJSON_ParseWithLength((const char *)payload, (size_t)length) : nullptr;
    const cJSON *s = cJSON_GetObjectItem(root, "SerialNo");
    std::string out = cJSON_IsString(s) ? s->valuestring : "";
    cJSON_Delete(root);
    return out;
}

void on_lan(int, const char *, int, const uint8_t *payload, int length)
{
    // Parsing happens before taking the lock, so the lock covers only the counter updates.
    std::string serial = serial_of(payload, length);
    std::lock_guard<std::mutex> g(g_lock);
    g_round.answers++;
    g_round.cameras.insert(serial);
    // Overwritten on every answer, so after the window it holds the time of the last one.
    g_round.last_ms = std::chrono::duration<double, std::milli>(Clock::now() - g_sent).count();
}

// Connection events play no part in the search benchmark, but ZEPL_Init is given a callback.
void on_connect(ZEPL_HANDLE, int, uint64_t) {}

Round library_round()
{
    {
        std::lock_guard<std::mutex> g(g_lock);
        // The round is reset and the send time stamped before the search goes out. Otherwise an
        // early answer could be measured against the previous round's g_sent or added to its
        // counts.
        g_round = Round();
        g_sent = Clock::now();
    }
    if (ZEPL_LanSearchOnce() != ZEPL_OK)
        fprintf(stderr, "search did not go out\n");
    // A fixed sleep rather than waiting for answers: the callback fills g_round on the library's
    // threads meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    std::lock_guard<std::mutex> g(g_lock);
    return g_round;
}

// The same search by hand: one broadcast socket, one datagram, read until the window closes.
Round bare_round()
{
    Round r;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    // The larger receive buffer gives the answers room to queue while the loop is busy. With "at
    // once" timing all cameras answer together.
    int on = 1, size = 262144;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in local = {}, to = {};
    local.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, kPcIp, &local.sin_addr);
    // Binding to the PC address makes replies to this socket's port arrive on the lab link.
    bind(s, (sockaddr *)&local, sizeof local);
    to.sin_port = htons(38600);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // A 40-byte search datagram. The first three bytes and bytes 16-17 are set and the rest stay
    // zero.
    uint8_t search[40] = {0xE8, 0xFF, 1};
    search[16] = 0x00;
    search[17] = 0x20;
    Clock::time_point sent = Clock::now();
    sendto(s, search, sizeof search, 0, (sockaddr *)&to, sizeof to);
    for (;;) {
        // Remaining window, recomputed each pass. For example, after 1200.7 ms elapsed the cast
        // gives 1200, so poll waits at most 1800 ms.
        int left = kWindowMs - (int)std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (left <= 0)
            break;
        pollfd p = {s, POLLIN, 0};
        // A timeout or an interrupted poll just loops back; the next pass sees the window closed
        // or keeps waiting.
        if (poll(&p, 1, left) <= 0)
            continue;
        uint8_t buf[1100];
        ssize_t n = recv(s, buf, sizeof buf, 0);
        // Anything shorter than the 40-byte header is ignored.
        if (n < 40)
            continue;
        r.answers++;
        // The answer's JSON starts after its first 40 bytes.
        r.cameras.insert(serial_of(buf + 40, (int)n - 40));
        r.last_ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    }
    close(s);
    return r;
}

void print(const char *timing, const char *client, int round, const Round &r)
{
    printf("%-14s %-26s %5d %8d %9zu %12.1f\n", timing, client, round, r.answers, r.cameras.size(), r.last_ms);
}

// Fewest distinct cameras in any round, per client, for the summary lines.
struct Worst {
    // 1 << 30 marks "no round yet". Each round's camera count replaces it through std::min, and
    // main requires at least one round.
    int bare = 1 << 30;
    int broadcast = 1 << 30;
    int both = 1 << 30;
};

void print_worst(const char *timing, int cameras, const Worst &w)
{
    printf("%-14s worst round: libzepl broadcast %d of %d, broadcast+mcast %d of %d, bare socket %d of %d (target: "
           "libzepl broadcast %d of %d)\n",
           timing, w.broadcast, cameras, w.both, cameras, w.bare, cameras, cameras, cameras);
}

bool run_timing(const char *timing, const char *delay, int cameras, int rounds)
{
    Worst worst;
    netlab::ScenarioBuilder cams;
    // Half the cameras on each subnet. For example, 251 cameras split 125 and 126.
    cams.global(std::string("\"answer_delay_ms\": ") + delay)
        .subnet("192.168.50", 11, cameras / 2)
        .subnet("10.20.0", 11, cameras - cameras / 2);
    netlab::Lab lab({{"pc0", {std::string(kPcIp) + "/24"}, "cam0", cams.cidrs()}});
    std::string why;
    netlab::CamsimProcess camsim;
    // Short-circuit order matters: camsim needs the lab, and enterPc moves this process to the PC
    // side only after camsim is running.
    if (!lab.ok() || !camsim.start(lab, cams.json(), &why) || !lab.enterPc()) {
        fprintf(stderr, "lab: %s %s\n", lab.error().c_str(), why.c_str());
        return false;
    }
    // The bare-socket rounds run first, before any ZEPL_Init, so the library's sockets are not
    // open during them.
    for (int r = 1; r <= rounds; ++r) {
        Round round = bare_round();
        worst.bare = std::min(worst.bare, (int)round.cameras.size());
        print(timing, "bare socket, broadcast", r, round);
    }
    // Each ability value gets its own Init/Release cycle and its own worst-round figure. Ability 1
    // is printed as broadcast only and 3 as broadcast plus multicast.
    for (int ability : {1, 3}) {
        ZEPL_Init(nullptr, 16, 0, 30, on_connect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ZEPL_StartLanService(ability, on_lan);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // sockets open
        for (int r = 1; r <= rounds; ++r) {
            Round round = library_round();
            int &w = ability == 1 ? worst.broadcast : worst.both;
            w = std::min(w, (int)round.cameras.size());
            print(timing, ability == 1 ? "libzepl, broadcast" : "libzepl, broadcast+mcast", r, round);
        }
        ZEPL_Release();
    }
    lab.leave();
    print_worst(timing, cameras, worst);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // atoi turns non-numeric text into 0, which then fails the range check below.
    int cameras = argc > 1 ? atoi(argv[1]) : 250;
    int rounds = argc > 2 ? atoi(argv[2]) : 3;
    if (cameras < 2 || cameras > 500 || rounds < 1 || rounds > 20) {
        fprintf(stderr, "usage: bench_lan_search [CAMERAS 2-500] [ROUNDS 1-20]\n");
        return 2;
    }
    std::string why;
    // A missing lab is a skip with exit status 0, not a failure.
    if (!netlab::Lab::available(&why)) {
        printf("bench_lan_search skipped: %s\n", why.c_str());
        return 0;
    }
    // Set before any ZEPL_Init in run_timing so the library's LAN service uses the lab interface.
    setenv("ZEPL_LAN_INTERFACES", "pc0", 1);
    printf("search of %d cameras, answer window %d ms\n", cameras, kWindowMs);
    printf("%-14s %-26s %5s %8s %9s %12s\n", "answer timing", "client", "round", "answers", "cameras", "last ms");
    // The random-delay run happens only if the at-once run could set up its lab.
    bool ok = run_timing("at once", "[0, 0]", cameras, rounds) && run_timing("random 0-500", "[0, 500]", cameras, rounds);
    return ok ? 0 : 1;
}
