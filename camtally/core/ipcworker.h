/*
 * ipcworker.h - the device worker: carries out the numbered commands on the cameras of the
 * device map, one at a time on its own thread, and answers with translated result texts.
 * Firmware upgrades and imports run in a thread of their own per camera.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>

#include "devicemap.h"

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
    void finishFileWorker(int command, const DevicePtr &device, const QString &key, int transferResult,
                          int resetAfter);

    static void sendResult(const QString &key, int command, int ret);
};
