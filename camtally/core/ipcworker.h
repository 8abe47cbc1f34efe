/*
 * ipcworker.h - the device worker: carries out the numbered commands on the cameras of the
 * device map, one at a time on its own thread, and answers with translated result texts.
 * Firmware upgrades and imports run in a thread of their own per camera.
 */
#pragma once

#include <atomic>
#include <mutex>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "cmdoutcome.h"
#include "devicemap.h"

class IPCUpgradeWorker;

class IPCWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IPCWorker)

public:
    // Created on first use from any thread; never destroyed. Creation connects
    // IPCEvent::sig_sendCommand to handleCommand (queued).
    static IPCWorker *instance();

    // Starts lxzepl with 128 connections, auto-reconnect and the reconnect interval of
    // the settings. False (and a critical log line) when the library refused.
    bool init();

    // A random UUID as 32 hex digits, sent as the NVR MAC with every network change.
    const QByteArray instanceId;

    Q_INVOKABLE void handleCommand(int command, QVariant var1, QVariant var2, QVariant var3);

    // Stops the batch work, from any thread: commands 2-23 that have not started yet end
    // with this outcome without touching their camera (command 4, disconnect, still runs);
    // running uploads end at their next step the orderly way (the upload is abandoned on
    // the camera) and report this outcome. A camera that is already burning its firmware
    // is never cut off: its upgrade runs to its own end. Lasts until resumeAll().
    void stopAll(CmdOutcome::Kind reason);
    void resumeAll();
    bool stopped() const;
    // Serial numbers of the cameras whose upgrade or import is running now.
    QStringList runningTransfers() const;

    // Drops a camera that stopped answering from the device map, on the worker's thread so
    // that no connect of the camera can be under way: only when it is still closed on
    // request and its search record is still older than maxAgeMs (milliseconds of the
    // upkeep clock). Queued by the search upkeep.
    Q_INVOKABLE void forgetDevice(QString key, qint64 maxAgeMs);

private:
    IPCWorker();

    // Each returns the first failing LXt_Error or 0, after sending the command's result text.
    int runConnectionCommand(int command, const DevicePtr &device, const QVariant &var2, const QVariant &var3);
    int runSettingsCommand(int command, const DevicePtr &device, const QString &key, const QVariant &var2);
    int runMaintenanceCommand(int command, const DevicePtr &device, const QString &key, const QVariant &var2);
    int setUser(const DevicePtr &device, const QString &key, const QVariant &var2);

    // Commands 22 and 23: kFileWorkerStarted when a file worker took over (it reports the
    // end itself), else the result of the refused start.
    static constexpr int kFileWorkerStarted = -2;
    int startImport(const DevicePtr &device, const QString &key, int kinds, int resetAfter);
    int startUpgrade(const DevicePtr &device, const QString &key, int resetAfter);
    void startFileWorker(int command, const DevicePtr &device, const QString &key, int kinds, int resetAfter);
    void finishFileWorker(int command, const DevicePtr &device, const QString &key, IPCUpgradeWorker *worker,
                          int resetAfter);

    static void sendResult(const QString &key, int command, int ret);
    static CmdOutcome outcomeOf(int command, const DevicePtr &device, int ret);

    // -1 while batch work runs, else the CmdOutcome::Kind that stopAll was given.
    std::atomic<int> stopReason_{-1};
    // The file workers whose transfer runs now, by serial number; stopAll reaches them here.
    mutable std::mutex transfersLock_;
    QHash<QString, IPCUpgradeWorker *> transfers_;
};
