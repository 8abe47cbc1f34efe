// camsim: many simulated IP cameras in one process, for camtally's tests.
#include "camera.h"
#include "event_log.h"
#include "event_loop.h"
#include "lan_service.h"
#include "options.h"
#include "scenario.h"
#include "signal_pipe.h"
#include "tcp_service.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/resource.h>

using namespace camsim;

namespace {

// Exit 2 means camsim never started serving: bad options, bad scenario, or a file or service that
// would not start. Exit 1 means a failure after the loop began.
constexpr int kExitRuntimeError = 1;
constexpr int kExitSetupError = 2;

// Every camera holds sockets, and more for each PC connection, so take all
// we may have.
void raise_fd_limit()
{
    // Only the soft limit is raised, and only up to the hard limit. If that fails, camsim warns
    // and carries on with the old limit.
    struct rlimit lim {};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
            std::fprintf(stderr, "camsim: warning: cannot raise the open file limit: %s\n",
                         std::strerror(errno));
    }
}

// A seed given on the command line wins. Otherwise the clock count is mixed with random_device.
// The chosen seed is printed in run, so a run can be repeated with --seed.
uint64_t choose_seed(const Options& opts)
{
    if (opts.seed)
        return *opts.seed;
    return static_cast<uint64_t>(Clock::now().time_since_epoch().count()) ^ std::random_device{}();
}

// Written under a temporary name and renamed, so a fixture polling for the
// file never reads it half-written.
bool write_ready_file(const std::string& path)
{
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f)
        return false;
    // The write result is only checked after fclose, so the file is closed on every path. A failed
    // write then leaves just the temporary name behind.
    const bool ok = std::fputs("ready\n", f) >= 0;
    if (std::fclose(f) != 0 || !ok)
        return false;
    // On POSIX, rename replaces the target in one step, so the fixture sees either no file or the
    // whole text.
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Cameras are built in place in scenario order, with capacity reserved for all of them up front.
std::vector<Camera> make_cameras(const Scenario& scenario, Clock::time_point started)
{
    std::vector<Camera> cameras;
    cameras.reserve(scenario.cameras.size());
    for (const CameraConfig& cfg : scenario.cameras) {
        cameras.emplace_back(cfg, started);
        // Build the answer once now so an oversized one is reported at start.
        cameras.back().search_answer_json(started);
    }
    return cameras;
}

// Setup goes in this order: event log, seed and RNG, cameras, signal pipe, LAN service, TCP
// service, then the stop triggers. The ready file comes last, so it only appears once both
// services have started. Any setup failure returns 2 before the loop runs.
int run(const Options& opts, const Scenario& scenario)
{
    const Clock::time_point started = Clock::now();
    EventLog log(started);
    if (!log.open(opts.events_path)) {
        std::fprintf(stderr, "camsim: cannot create %s: %s\n", opts.events_path.c_str(),
                     std::strerror(errno));
        return kExitSetupError;
    }
    const uint64_t seed = choose_seed(opts);
    std::fprintf(stderr, "camsim: %zu cameras, seed %" PRIu64 "\n", scenario.cameras.size(), seed);
    std::mt19937_64 rng(seed);
    std::vector<Camera> cameras = make_cameras(scenario, started);

    SignalPipe signals;
    if (!signals.install()) {
        std::fprintf(stderr, "camsim: cannot set up signal handling: %s\n", std::strerror(errno));
        return kExitSetupError;
    }
    EventLoop loop;
    LanService lan(loop, log, cameras, rng);
    if (!lan.start()) {
        std::fprintf(stderr, "camsim: %s\n", lan.error().c_str());
        return kExitSetupError;
    }
    // The TCP service gets the same loop, log, RNG and start time as the rest. Media timestamps
    // are measured from that start time.
    TcpService tcp(TcpContext{loop, log, rng, started}, cameras);
    if (!tcp.start()) {
        std::fprintf(stderr, "camsim: %s\n", tcp.error().c_str());
        return kExitSetupError;
    }
    // The signal pipe's read end turns a signal into an ordinary loop event, and the handler stops
    // the loop there.
    loop.watch(signals.read_fd(), POLLIN, [&](short) {
        std::fprintf(stderr, "camsim: signal %d, stopping\n", signals.take_signal());
        loop.stop();
    });
    // The seconds are at most 604800 after option parsing, so the product of at most 604800000 ms
    // cannot overflow.
    loop.timers().schedule_after_ms(opts.max_seconds * 1000, [&] {
        std::fprintf(stderr, "camsim: --max-seconds %" PRId64 " reached, stopping\n",
                     opts.max_seconds);
        loop.stop();
    });
    if (!opts.ready_path.empty() && !write_ready_file(opts.ready_path)) {
        std::fprintf(stderr, "camsim: cannot write %s: %s\n", opts.ready_path.c_str(),
                     std::strerror(errno));
        return kExitSetupError;
    }
    const bool ok = loop.run();
    // Success needs both a clean loop exit and an event log that never failed to write.
    return ok && !log.failed() ? 0 : kExitRuntimeError;
}

} // namespace

int main(int argc, char** argv)
{
    Options opts;
    std::string error;
    // Help goes to stdout with exit 0. A parse error prints the reason and the usage to stderr and
    // exits with the setup code.
    switch (parse_options(argc, argv, opts, error)) {
    case ParseOutcome::Help:
        std::fputs(usage_text(), stdout);
        return 0;
    case ParseOutcome::Error:
        std::fprintf(stderr, "camsim: %s\n%s", error.c_str(), usage_text());
        return kExitSetupError;
    case ParseOutcome::Run:
        break;
    }
    // The descriptor limit is raised before the scenario loads and before any socket opens.
    raise_fd_limit();
    Scenario scenario;
    try {
        scenario = load_scenario(opts.scenario_path);
    } catch (const ScenarioError& e) {
        std::fprintf(stderr, "camsim: scenario %s: %s\n", opts.scenario_path.c_str(), e.what());
        return kExitSetupError;
    }
    return run(opts, scenario);
}
