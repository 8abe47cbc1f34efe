/*
 * cmdoutcome.h - how one camera's command ended, in a form that scripts and tables can
 * read beside the translated result text: ok, or why not (NotConnected, Timeout, Refused
 * with the camera's result code, ConnectionLost with the step it was at, ...), and what
 * was sent to the camera after a transfer (rebooted, reset).
 */
#pragma once

#include <QMetaType>
#include <QString>

struct CmdOutcome {
    enum Kind {
        Ok,
        NotConnected,       // no usable command connection when the command ran
        Timeout,            // the camera did not answer in time, or an overall limit ran out
        Refused,            // the camera answered with a failure result (code)
        ConnectionLost,     // the connection went down while the command ran (step)
        AuthFail,           // the camera refused the login
        FileVersionInvalid, // the checked file is not for this camera's model
        Aborted,            // stopped on the operator's request before it ended
        NotInDeviceMap,     // the camera is not (or no longer) known to the engine
        InvalidParam,       // the command itself was unusable
        NotBack,            // after an upgrade the camera did not come back in time
        Failed              // any other failure of the library (code)
    };

    Kind kind = Ok;
    int code = 0;     // Refused: the camera's result code; else the library's code, 0 when none
    QString step;     // transfers: the untranslated step at which the command ended
    QString followUp; // after a transfer: "rebooted", "reset", "reboot failed", "reset failed"

    bool ok() const { return kind == Ok; }
    // The kind as a single word: "ok", "NotConnected", "Refused", ...
    QString kindName() const;
    // One line: kind, "(code)" when there is one, " at STEP", "; FOLLOWUP",
    // e.g. "Refused(151) at FirmUpRequestFail; rebooted" or "ok; reset".
    QString text() const;

    static CmdOutcome of(Kind kind, int code = 0, const QString &step = QString());
    // From a device call: its LXt_Error, the library's result of the request
    // (ZEPLDevice::lastLibraryResult) and the command connection's status afterwards.
    static CmdOutcome fromDeviceCall(int lxError, int libraryResult, int connectStatus);
    // From the status a login ended in (connect() only starts a login: wait for the
    // status to settle first): 1 is ok, 4 AuthFail, 254 (still logging in) Timeout.
    static CmdOutcome fromConnectStatus(int connectStatus);
};

Q_DECLARE_METATYPE(CmdOutcome)

// Registers CmdOutcome for queued signals; safe to call more than once.
void registerCmdOutcomeType();
