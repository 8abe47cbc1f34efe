// Turns SIGTERM/SIGINT into a readable descriptor the event loop can watch.
#pragma once

namespace camsim {

// Self-pipe: the handler only writes one byte, so the stop request is seen by
// poll() whenever the signal arrives, with no race against the wait.
class SignalPipe {
public:
    SignalPipe() = default;
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // Creates the pipe and installs the handlers; false with errno on failure.
    // Also ignores SIGPIPE, so a peer that goes away cannot kill the process.
    bool install();

    int read_fd() const { return read_fd_; }
    // The signal that arrived (drains the pipe), or 0.
    int take_signal();

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

} // namespace camsim
