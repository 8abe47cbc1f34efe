/*
 * ipcevent.h - the signal hub between the front ends and the device worker.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "cmdoutcome.h"

class IPCEvent final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IPCEvent)

public:
    // Created on first use from any thread; never destroyed.
    static IPCEvent *instance();

Q_SIGNALS:
    // A command for the worker (queued to the worker's thread, run in the order sent).
    void sig_sendCommand(int command, QVariant var1, QVariant var2, QVariant var3);
    // A result text for the camera with this serial number.
    void sig_cmdResult(QString key, QString result);
    // Our addition for front ends that must know when a camera's command has ended, also
    // for commands without a result text: emitted exactly once per command 2-23 sent for a
    // key, after its last device call (for upgrade and import after the follow-up reboot
    // or reset), with the first failing LXt_Error or 0 (-1 when the key was not in the
    // device map) and the outcome in machine-readable form. Commands 0 and 1 report with
    // an empty key. Connect and reconnect (2, 3) end when the login has been started: its
    // end shows in the device's connection status.
    void sig_cmdFinished(int command, QString key, int ret, CmdOutcome outcome);
    // Our addition: every step of a running upgrade or import as numbers, beside its text
    // in sig_cmdResult. step: UpgradeFirmwareStep for command 23, ImportFileStep for 22;
    // percent: the step's percentage (upload or burn progress), -1 for steps without one.
    void sig_cmdProgress(QString key, int command, int step, int percent);

private:
    IPCEvent() = default;
};
