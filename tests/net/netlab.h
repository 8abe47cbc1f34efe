/*
 * netlab.h - private test networks: a "pc" network namespace and a "cams" namespace joined
 * by veth pairs. Broadcast and multicast sent inside never reach the machine's own network.
 * Everything a Lab creates is deleted when it is destroyed; namespaces left behind by a
 * crashed test are reaped by the next Lab (their names carry the creator's process id).
 */
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace netlab {

// One veth pair: pc_if in the pc namespace, cams_if in the cams namespace.
struct Link {
    std::string pc_if;                   // e.g. "pc0"
    std::vector<std::string> pc_addrs;   // CIDR, e.g. "192.168.50.10/24"
    std::string cams_if;                 // e.g. "cam0"
    std::vector<std::string> cams_addrs; // CIDR; several subnets on one interface are fine
};

enum class Side { Pc, Cams };

class Lab {
public:
    // Creates the namespaces and links. Check ok() before use.
    explicit Lab(const std::vector<Link> &links);
    ~Lab();
    Lab(const Lab &) = delete;
    Lab &operator=(const Lab &) = delete;

    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }
    const std::string &ns(Side side) const { return side == Side::Pc ? pc_ns_ : cams_ns_; }

    // Moves the calling thread into one side's namespace; threads it starts afterwards are
    // there too. leave (or the destructor) moves it back to where it came from.
    bool enter(Side side);
    bool enterPc() { return enter(Side::Pc); }
    void leave();

    // Runs "ip ARGS..." inside the namespace of one side; true on exit status 0.
    bool ip(Side side, const std::vector<std::string> &args);

    // Starts a program inside one side's namespace. The child dies with this process.
    pid_t spawn(Side side, const std::vector<std::string> &argv, const std::string &stdout_path = "");

    // True when this process may create namespaces (root and a working "ip netns").
    static bool available(std::string *why);

private:
    bool make(const std::vector<Link> &links);
    bool run(const std::vector<std::string> &argv);
    std::string pc_ns_;
    std::string cams_ns_;
    int home_ns_fd_ = -1;
    bool entered_ = false;
    bool ok_ = false;
    std::string error_;
};

// Runs a program and waits for it (bounded by timeout_s); true on exit status 0.
bool run_command(const std::vector<std::string> &argv, int timeout_s = 30);

// Waits up to timeout_ms for the child to end; kills it with SIGKILL when it does not.
// Returns its wait status.
int stop_process(pid_t pid, int timeout_ms);

} // namespace netlab
