/*
 * workerhost.h - the device worker's life for a front end: start the camera library and
 * give the worker a thread of its own; at the end stop the worker, let running transfers
 * end (bounded), disconnect every camera, end the worker's thread and only then release the
 * library. The Qt Widgets program, camtally-cli and the tests all go through this class.
 */
#pragma once

#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class WorkerHost final {
    Q_DISABLE_COPY_MOVE(WorkerHost)

public:
    // Runs the calling thread's events until done() or the time is up; the result of done().
    // The host waits through it, so that a front end can go on noticing what it must (e.g.
    // Ctrl-C) while the worker winds down.
    using Waiter = std::function<bool(const std::function<bool()> &done, int timeoutMs)>;

    struct Limits {
        int transfersMs = 60000;  // running upgrades and imports may end within this
        int disconnectMs = 60000; // commands queued before the disconnect run first
        int threadMs = 10000;     // the worker's thread ends after its last command
    };

    // The waiter defaults to processing this thread's events every 10 ms.
    explicit WorkerHost(Waiter waiter = Waiter());
    // Stops the worker when it still runs. When the worker did not end, its thread object is
    // left alive on purpose (destroying a running QThread aborts the process).
    ~WorkerHost();

    // Starts the camera library (IPCWorker::init) and moves the worker onto a thread of its
    // own (named ct-worker); the worker takes commands again (IPCWorker::resumeAll). False
    // when the library refused; nothing runs then.
    bool start();
    bool running() const { return started_; }

    // From the thread that started it: IPCWorker::stopAll(Aborted) (commands not started
    // yet end without touching their camera; a camera burning firmware is never cut off),
    // waits for the running transfers, disconnects every camera on the worker's thread,
    // ends that thread (the worker returns to this thread, so that a later start() can move
    // it again) and releases the library. False when a transfer still ran or the worker's
    // thread did not end: the library is then left unreleased, and the caller must leave
    // the process without running destructors.
    bool stop(const Limits &limits);
    bool stop() { return stop(Limits()); }

    // After a false stop(): whether the worker's thread ended, and the serial numbers of the
    // transfers that still ran.
    bool workerEnded() const { return workerEnded_; }
    const QStringList &transfersLeft() const { return transfersLeft_; }

private:
    Waiter waiter_;
    std::unique_ptr<QThread> thread_;
    QThread *home_ = nullptr;
    bool started_ = false;
    bool workerEnded_ = true;
    QStringList transfersLeft_;
};
