/*
 * ipcworker_files.cpp - commands 22 and 23 of the device worker: the model check, a file
 * worker on a thread of its own, and the reboot or reset that follows the transfer.
 */
#include "ipcworker.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcupgradeworker.h"

namespace {

constexpr int kCustomFile = 1;
constexpr int kConfigFile = 2;

void sendFileVersionInvalid(const QString &key)
{
    Q_EMIT IPCEvent::instance()->sig_cmdResult(key, QCoreApplication::translate("IPCWorker", "FileVersionInvalid"));
}

} // namespace

int IPCWorker::startImport(const DevicePtr &device, const QString &key, int kinds, int resetAfter)
{
    if (!(kinds & (kCustomFile | kConfigFile))) {
        // Without a file kind no slot would ever run, so nothing would quit the thread and
        // it would live on for good: refuse instead of starting it.
        qWarning().noquote() << QString("%1 : %2 no file kind").arg(CmdImportFile).arg(key);
        return LXt_InvalidParam;
    }
    const bool matched = (kinds & kCustomFile) ? device->isCustomFileModelMatched()
                                               : device->isConfigFileModelMatched();
    if (!matched) {
        sendFileVersionInvalid(key);
        return LXt_Failed;
    }
    startFileWorker(CmdImportFile, device, key, kinds, resetAfter);
    return kFileWorkerStarted;
}

int IPCWorker::startUpgrade(const DevicePtr &device, const QString &key, int resetAfter)
{
    if (!device->isFirmwareFileModelMatched()) {
        sendFileVersionInvalid(key);
        return LXt_Failed;
    }
    startFileWorker(CmdUpgrade, device, key, 0, resetAfter);
    return kFileWorkerStarted;
}

void IPCWorker::startFileWorker(int command, const DevicePtr &device, const QString &key, int kinds, int resetAfter)
{
    auto *thread = new QThread;
    auto *worker = new IPCUpgradeWorker(device);
    thread->setObjectName("ct-file-" + key);

    void (IPCUpgradeWorker::*lastDone)() = &IPCUpgradeWorker::sig_upgradeDone;
    if (command == CmdUpgrade) {
        connect(thread, &QThread::started, worker, &IPCUpgradeWorker::slot_upgradeFile);
    } else if (kinds & kCustomFile) {
        connect(thread, &QThread::started, worker, &IPCUpgradeWorker::slot_importCustom);
        lastDone = &IPCUpgradeWorker::sig_importCustomDone;
        if (kinds & kConfigFile) {
            // Direct: the configuration follows on the file worker's own thread.
            connect(worker, &IPCUpgradeWorker::sig_importCustomDone, worker, &IPCUpgradeWorker::slot_importConfig);
            lastDone = &IPCUpgradeWorker::sig_importConfigDone;
        }
    } else {
        connect(thread, &QThread::started, worker, &IPCUpgradeWorker::slot_importConfig);
        lastDone = &IPCUpgradeWorker::sig_importConfigDone;
    }

    // The thread object lives on this thread, so the follow-up is queued here and runs
    // between the commands.
    connect(worker, lastDone, thread, [this, command, device, key, resetAfter, worker, thread] {
        finishFileWorker(command, device, key, worker, resetAfter);
        thread->quit();
    });
    // Run on the ending thread itself, whose last act is to delete the worker; the thread
    // object's destructor waits for that end.
    connect(thread, &QThread::finished, worker, [worker, thread] {
        worker->deleteLater();
        thread->deleteLater();
    });
    worker->moveToThread(thread);
    {
        std::lock_guard<std::mutex> locker(transfersLock_);
        transfers_.insert(key, worker);
    }
    // A stop that came after this command was taken up must reach its worker too.
    const int reason = stopReason_.load();
    if (reason >= 0)
        worker->requestStop(CmdOutcome::Kind(reason));
    thread->start(QThread::InheritPriority);
}

// A camera whose upgrade failed is only rebooted: that takes it out of the unfinished
// upgrade without losing its settings. The reset that the operator asked for follows a
// transfer that succeeded, never one that failed; a failed import is followed by nothing.
void IPCWorker::finishFileWorker(int command, const DevicePtr &device, const QString &key, IPCUpgradeWorker *worker,
                                 int resetAfter)
{
    {
        std::lock_guard<std::mutex> locker(transfersLock_);
        if (transfers_.value(key) == worker)
            transfers_.remove(key);
    }
    const int transferResult = worker->result();
    const bool succeeded = transferResult == LXt_Success;
    CmdOutcome outcome = worker->outcome();
    enum { Nothing, Reboot, Reset } followUp = Nothing;
    if (command == CmdUpgrade && worker->started())
        followUp = succeeded && resetAfter != 0 ? Reset : Reboot;
    else if (command == CmdImportFile && succeeded && resetAfter != 0)
        followUp = Reset;
    int ret = transferResult;
    if (followUp != Nothing) {
        const int followRet = followUp == Reset ? device->resetDevice(1) : device->rebootDevice();
        if (followRet == LXt_Success) {
            outcome.followUp = followUp == Reset ? QStringLiteral("reset") : QStringLiteral("rebooted");
        } else {
            outcome.followUp = followUp == Reset ? QStringLiteral("reset failed") : QStringLiteral("reboot failed");
            if (succeeded) {
                const CmdOutcome failed = CmdOutcome::fromDeviceCall(followRet, ZEPLDevice::lastLibraryResult(),
                                                                     device->getConnectStatus());
                outcome.kind = failed.kind;
                outcome.code = failed.code;
                ret = followRet;
            }
        }
    }
    Q_EMIT IPCEvent::instance()->sig_cmdFinished(command, key, ret, outcome);
}
