/*
 * ipcupgradeworker.h - runs one firmware upgrade or file import for one camera on a thread
 * of its own and reports every step as a translated text keyed by the serial number, and
 * as numbers for front ends that show progress themselves.
 */
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <mutex>

#include "cmdoutcome.h"
#include "devicemap.h"

class IPCUpgradeWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IPCUpgradeWorker)

public:
    explicit IPCUpgradeWorker(DevicePtr device, QObject *parent = nullptr);

    // The first failing result (LXt_Error) of the transfers this worker ran, 0 when all
    // succeeded; LXt_Failed when none ran. Readable from any thread after a done signal.
    int result() const { return result_.load(); }
    // How the first failing transfer ended (or ok), with the step it ended at.
    CmdOutcome outcome() const;
    // True once a transfer sent its first request to the camera.
    bool started() const { return started_.load(); }

    // From any thread: a transfer not yet started does not start, a running one is asked
    // to end at its next step (a camera already burning goes on); the worker's outcome
    // then names the reason.
    void requestStop(CmdOutcome::Kind reason);

    // Step texts, translated in the context IPCUpgradeWorker; empty for an unknown step.
    static QString firmwareStepText(int step, int percent);
    static QString importStepText(int kind, int step, int percent);
    // The same texts untranslated, for the machine-readable outcome.
    static QString firmwareStepName(int step, int percent);
    static QString importStepName(int kind, int step, int percent);

Q_SIGNALS:
    void sig_upgradeDone();
    void sig_importConfigDone();
    void sig_importCustomDone();

public Q_SLOTS:
    void slot_upgradeFile();
    void slot_importConfig();
    void slot_importCustom();

private:
    // Reports one step of the running transfer: text, numbers, and the stop check.
    struct Step {
        int command;
        int step;
        int percent; // -1 when the step has none
        QString text;
        QString name;
    };
    using Reporter = std::function<void(const Step &)>;
    using Transfer = std::function<int(ZEPLDevice &, const Reporter &)>;

    bool runTransfer(const Transfer &transfer);
    void report(const QString &key, const Step &step);
    void noteEnd(int ret, bool notStarted);
    void abortIfStopped();

    DevicePtr device_;
    std::atomic<int> result_;
    std::atomic<bool> ran_{false};
    std::atomic<bool> started_{false};
    std::atomic<int> stopReason_{-1};
    std::atomic<bool> aborted_{false};
    mutable std::mutex lock_; // guards outcome_ and lastStep_
    CmdOutcome outcome_;
    QString lastStep_;
};
