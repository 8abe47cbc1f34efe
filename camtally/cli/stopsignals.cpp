/*
 * stopsignals.cpp - the signal handler. It only touches a lock-free atomic and calls
 * write(2) and _exit(2), the async-signal-safe minimum: everything else (stopping the
 * worker, printing the rows) happens in the waits that poll stopSignal().
 */
#include "stopsignals.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <cstring>
#include <unistd.h>

namespace {

std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

void writeStderr(const char *text)
{
    // Nothing useful can be done about a failed write inside a handler.
    const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

void onStopSignal(int signal)
{
    int expected = 0;
    if (firstSignal.compare_exchange_strong(expected, signal))
        return;
    // The operator asked twice: no rows, no waiting for cameras, no library release.
    writeStderr("camtally-cli: quitting at once\n");
    ::_exit(signalExitStatus(expected));
}

} // namespace

void installStopSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls: the program's own waits notice the flag.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A parent may have left them blocked; the threads started later inherit this mask.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

int stopSignal() { return firstSignal.load(); }

int signalExitStatus(int signal) { return 128 + signal; }
