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
};
