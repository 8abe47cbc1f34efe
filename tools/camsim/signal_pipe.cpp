// Self-pipe signal delivery.
#include "signal_pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace camsim {

namespace {

// Stays -1 until install and after destruction, so the handler writes nothing then.
volatile sig_atomic_t g_write_fd = -1;

void on_signal(int signo)
{
    // The write may change errno, and the interrupted code may still be reading it.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signo);
    if (g_write_fd >= 0) {
        // Nothing useful can be done about a full pipe: a byte is already in.
        [[maybe_unused]] const ssize_t n = ::write(g_write_fd, &b, 1);
    }
    errno = saved;
}

} // namespace

SignalPipe::~SignalPipe()
{
    // Cleared before closing, so a late signal cannot write to a closed or reused descriptor.
    g_write_fd = -1;
    if (read_fd_ >= 0)
        ::close(read_fd_);
    if (write_fd_ >= 0)
        ::close(write_fd_);
}

bool SignalPipe::install()
{
    int fds[2];
    // Non-blocking, so the handler's write never blocks on a full pipe and take_signal's read
    // returns on an empty one.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    g_write_fd = write_fd_;

    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    if (::sigaction(SIGTERM, &sa, nullptr) != 0 || ::sigaction(SIGINT, &sa, nullptr) != 0)
        return false;
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    return ::sigaction(SIGPIPE, &ign, nullptr) == 0;
}

int SignalPipe::take_signal()
{
    int last = 0;
    unsigned char b = 0;
    // Reads at most 64 bytes per call and returns the last signal read; any bytes left stay for
    // the next poll wake-up.
    for (int i = 0; i < 64 && ::read(read_fd_, &b, 1) == 1; ++i)
        last = b;
    return last;
}

} // namespace camsim
