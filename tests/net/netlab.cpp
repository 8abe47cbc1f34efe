/*
 * netlab.cpp - namespace creation, entry and clean-up for the LAN tests.
 */
#include "netlab.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace netlab {
namespace {

// Counts the Labs made by this process, so two Labs of one process get different names; it is
// atomic for Labs built on several threads at once.
std::atomic<int> g_serial{0};
// Names are ctl-<pid>-<serial>-pc and -cams; reap_stale reads the pid right after this prefix.
const char *const kPrefix = "ctl-";

void sleep_ms(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// The pointers point into args, so they stay valid only while args is alive and unchanged; the
// final null ends the list for exec.
std::vector<char *> to_argv(const std::vector<std::string> &args)
{
    std::vector<char *> out;
    for (const auto &a : args)
        out.push_back(const_cast<char *>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Deletes namespaces of earlier Labs whose creating process is gone.
void reap_stale()
{
    DIR *dir = opendir("/var/run/netns");
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (struct dirent *e = readdir(dir)) {
        int pid = 0;
        // %d stops at the next dash: ctl-4321-0-pc yields 4321.
        if (strncmp(e->d_name, kPrefix, strlen(kPrefix)) != 0 || sscanf(e->d_name + strlen(kPrefix), "%d", &pid) != 1)
            continue;
        // Only ESRCH marks the creator as gone; a failure such as EPERM means the process exists,
        // so its namespaces are kept.
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            stale.push_back(e->d_name);
    }
    closedir(dir);
    for (const auto &name : stale)
        run_command({"ip", "netns", "delete", name});
}

} // namespace

bool run_command(const std::vector<std::string> &argv, int timeout_s)
{
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char *> args = to_argv(argv);
        execvp(args[0], args.data());
        // Exit code 127 when exec fails, which run_command reports as false.
        _exit(127);
    }
    // A command still running after timeout_s is killed, and its signal status makes the result
    // false.
    int status = stop_process(pid, timeout_s * 1000);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int stop_process(pid_t pid, int timeout_ms)
{
    int status = 0;
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        // ECHILD, meaning there is no such child to wait for, also ends the wait.
        if (r == pid || (r < 0 && errno == ECHILD))
            return status;
        sleep_ms(10);
    }
    // Past the time-out SIGKILL cannot be ignored, so the blocking waitpid that follows returns.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

bool Lab::available(std::string *why)
{
    if (geteuid() != 0) {
        *why = "needs root to create network namespaces";
        return false;
    }
    if (!run_command({"ip", "-V"})) {
        *why = "the ip command (iproute2) is missing";
        return false;
    }
    return true;
}

Lab::Lab(const std::vector<Link> &links)
{
    reap_stale();
    int n = g_serial++;
    // E.g. pid 4321, first Lab: ctl-4321-0-pc and ctl-4321-0-cams.
    std::string base = kPrefix + std::to_string(getpid()) + "-" + std::to_string(n);
    pc_ns_ = base + "-pc";
    cams_ns_ = base + "-cams";
    ok_ = make(links);
}

Lab::~Lab()
{
    // The thread leaves before the namespaces go. Both namespaces are deleted even when make
    // failed partway, and the result of each delete is ignored.
    leave();
    if (home_ns_fd_ >= 0)
        close(home_ns_fd_);
    run_command({"ip", "netns", "delete", pc_ns_});
    run_command({"ip", "netns", "delete", cams_ns_});
}

bool Lab::run(const std::vector<std::string> &argv)
{
    if (run_command(argv))
        return true;
    error_ = "failed:";
    for (const auto &a : argv)
        error_ += " " + a;
    return false;
}

bool Lab::make(const std::vector<Link> &links)
{
    // Order: both namespaces, their loopbacks, each veth pair with its addresses, then the default
    // routes. The first failure stops make with error_ set.
    if (!run({"ip", "netns", "add", pc_ns_}) || !run({"ip", "netns", "add", cams_ns_}))
        return false;
    if (!ip(Side::Pc, {"link", "set", "lo", "up"}) || !ip(Side::Cams, {"link", "set", "lo", "up"}))
        return false;
    for (const auto &l : links) {
        // Both ends are born inside their namespaces, so no name ever appears on the host.
        if (!run({"ip", "-n", pc_ns_, "link", "add", l.pc_if, "type", "veth", "peer", "name", l.cams_if, "netns",
                  cams_ns_}))
            return false;
        for (const auto &a : l.pc_addrs)
            if (!ip(Side::Pc, {"addr", "add", a, "dev", l.pc_if}))
                return false;
        for (const auto &a : l.cams_addrs)
            if (!ip(Side::Cams, {"addr", "add", a, "dev", l.cams_if}))
                return false;
        if (!ip(Side::Pc, {"link", "set", l.pc_if, "up"}) || !ip(Side::Cams, {"link", "set", l.cams_if, "up"}))
            return false;
    }
    // Cameras on another subnet answer the PC over the same segment, and the PC reaches them
    // there too: an on-link default route on both sides.
    if (!links.empty() && (!ip(Side::Cams, {"route", "add", "default", "dev", links.front().cams_if}) ||
                           !ip(Side::Pc, {"route", "add", "default", "dev", links.front().pc_if})))
        return false;
    return true;
}

bool Lab::ip(Side side, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"ip", "-n", ns(side)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

bool Lab::enter(Side side)
{
    if (home_ns_fd_ < 0)
        home_ns_fd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int fd = open(("/var/run/netns/" + ns(side)).c_str(), O_RDONLY | O_CLOEXEC);
    if (home_ns_fd_ < 0 || fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
        error_ = std::string("cannot enter ") + ns(side) + ": " + strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    close(fd);
    entered_ = true;
    return true;
}

void Lab::leave()
{
    // When the move back fails, entered_ stays true and the thread remains inside.
    if (entered_ && home_ns_fd_ >= 0 && setns(home_ns_fd_, CLONE_NEWNET) == 0)
        entered_ = false;
}

pid_t Lab::spawn(Side side, const std::vector<std::string> &argv, const std::string &stdout_path)
{
    int fd = open(("/var/run/netns/" + ns(side)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<char *> args = to_argv(argv);
    // If the parent dies before prctl runs, no death signal comes; comparing getppid with the pid
    // taken before fork catches that, and the child exits with 126.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(126);
        // 125 means the child could not join the namespace and 127 means execv failed. execv does
        // no PATH search, so argv[0] must be a path.
        if (setns(fd, CLONE_NEWNET) != 0)
            _exit(125);
        if (!stdout_path.empty()) {
            // Only stdout is redirected, truncating any earlier file; stderr stays shared with
            // this process.
            int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0)
                dup2(out, 1);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    close(fd);
    return pid;
}

} // namespace netlab
