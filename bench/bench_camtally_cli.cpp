// camtally-cli at 250 cameras: runs one command that searches and connects every camera in
// the pc namespace and samples its /proc status while it runs, for peak resident memory and
// peak thread count beside the bench process's own figures before and after its engine
// connected the same cameras.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_camtally.h"
#include "netlab.h"

namespace ctbench {

namespace {

struct CliRun {
    ProcessFigures peak;
    double wall_ms = -1;
    int status = -1;
    int samples = 0;
};

// Samples every 5 ms until the child ends (bounded); a zombie has no memory fields left,
// so the last live sample carries the high-water mark.
CliRun sample_child(pid_t pid, int timeout_ms)
{
    CliRun run;
    auto t0 = Clock::now();
    while (ms_since(t0) < timeout_ms) {
        long hwm = proc_status_field(pid, "VmHWM");
        if (hwm >= 0) {
            run.peak.hwm_kb = std::max(run.peak.hwm_kb, hwm);
            run.peak.rss_kb = std::max(run.peak.rss_kb, proc_status_field(pid, "VmRSS"));
            run.peak.threads = std::max(run.peak.threads, proc_status_field(pid, "Threads"));
            ++run.samples;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.wall_ms = ms_since(t0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = netlab::stop_process(pid, 100);
    return run;
}

// Rows of the command's table, and those whose result says the camera connected.
int succeeded_rows(const std::string &path, int *rows)
{
    FILE *f = fopen(path.c_str(), "r");
    *rows = 0;
    if (!f)
        return -1;
    int n = 0;
    char line[1024];
    for (bool header = true; fgets(line, sizeof line, f); header = false) {
        *rows += !header && line[0] != '\n';
        n += strstr(line, "ConnectSucceed") != nullptr;
    }
    fclose(f);
    return n;
}

void print_row(const char *what, const ProcessFigures &f)
{
    printf("  %-40s %9ld %10ld %10ld\n", what, f.threads, f.rss_kb, f.hwm_kb);
}

} // namespace

void bench_cli(netlab::Lab &lab, const char *cli, const ProcessFigures &before_init,
               const ProcessFigures &engine_at_250)
{
    const std::string out = "/tmp/ct-bench-cli-" + std::to_string(getpid()) + ".txt";
    std::vector<std::string> argv = {cli, "status", "--all", "--interfaces", "pc0"};
    pid_t pid = lab.spawn(netlab::Side::Pc, argv, out);
    if (pid < 0) {
        printf("\ncamtally-cli could not be started\n");
        return;
    }
    CliRun run = sample_child(pid, 90000);
    int rows = 0, connected = succeeded_rows(out, &rows);
    std::remove(out.c_str());
    std::string command;
    for (size_t i = 1; i < argv.size(); ++i)
        command += " " + argv[i];
    printf("\ncamtally-cli%s at %d cameras: exit %d after %.0f ms, %d of %d rows ConnectSucceed\n",
           command.c_str(), kCameras, run.status, run.wall_ms, connected, rows);
    printf("  %-40s %9s %10s %10s\n", "", "threads", "RSS KiB", "peak KiB");
    print_row("camtally-cli, peak while running", run.peak);
    print_row("baseline: bench process before init", before_init);
    print_row("bench engine with 250 connected", engine_at_250);
}

} // namespace ctbench
