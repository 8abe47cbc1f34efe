/*
 * workerhost.cpp - start and orderly stop of the device worker and the camera library.
 */
#include "workerhost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QVariant>
#include <atomic>

#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "lxzepl/ZEPLSdk.h"

namespace {

bool processEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace

WorkerHost::WorkerHost(Waiter waiter) : waiter_(waiter ? std::move(waiter) : Waiter(&processEventsUntil)) {}

WorkerHost::~WorkerHost()
{
    if (started_)
        stop();
    // A thread that is still running must outlive the process's exit path.
    if (thread_ && thread_->isRunning())
        (void)thread_.release();
}

bool WorkerHost::start()
{
    if (started_)
        return true;
    IPCWorker *worker = IPCWorker::instance();
    if (!worker->init())
        return false;
    worker->resumeAll();
    home_ = QThread::currentThread();
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("ct-worker"));
    worker->moveToThread(thread_.get());
    thread_->start();
    started_ = true;
    workerEnded_ = false;
    transfersLeft_.clear();
    return true;
}

bool WorkerHost::stop(const Limits &limits)
{
    if (!started_)
        return true;
    started_ = false;
    IPCWorker *worker = IPCWorker::instance();
    worker->stopAll(CmdOutcome::Aborted);
    // The library must not be released while a transfer thread is still inside it; a
    // burning camera is never cut off, so this may take up to the burn's own limits.
    waiter_([worker]() { return worker->runningTransfers().isEmpty(); }, limits.transfersMs);

    // The flag is set on the worker's thread (no receiver: a direct call there).
    auto disconnected = std::make_shared<std::atomic<bool>>(false);
    const auto conn = QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished,
                                       [disconnected](int command, const QString &, int, const CmdOutcome &) {
                                           if (command == CmdDisconnectAll)
                                               disconnected->store(true);
                                       });
    Q_EMIT IPCEvent::instance()->sig_sendCommand(CmdDisconnectAll, QVariant(), QVariant(), QVariant());
    waiter_([disconnected]() { return disconnected->load(); }, limits.disconnectMs);
    QObject::disconnect(conn);

    // The worker's last act on its thread: back to the thread that started it, then end.
    QThread *home = home_;
    QMetaObject::invokeMethod(
        worker,
        [worker, home]() {
            worker->moveToThread(home);
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    workerEnded_ = thread_->wait(limits.threadMs);
    transfersLeft_ = worker->runningTransfers();
    if (!workerEnded_ || !transfersLeft_.isEmpty())
        return false;
    thread_.reset();
    ZEPLSdk::release();
    return true;
}
