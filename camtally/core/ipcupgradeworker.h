/*
 * ipcupgradeworker.h - runs one firmware upgrade or file import for one camera on a thread
 * of its own and reports every step as a translated text keyed by the serial number.
 */
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "devicemap.h"

class IPCUpgradeWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IPCUpgradeWorker)

public:
    explicit IPCUpgradeWorker(DevicePtr device, QObject *parent = nullptr);

    // The first failing result (LXt_Error) of the transfers this worker ran, 0 when all
    // succeeded; LXt_Failed when none ran. Readable from any thread after a done signal.
    int result() const { return result_.load(); }

    // Step texts, translated in the context IPCUpgradeWorker; empty for an unknown step.
    static QString firmwareStepText(int step, int percent);
    static QString importStepText(int kind, int step, int percent);

Q_SIGNALS:
    void sig_upgradeDone();
    void sig_importConfigDone();
    void sig_importCustomDone();

public Q_SLOTS:
    void slot_upgradeFile();
    void slot_importConfig();
    void slot_importCustom();

private:
    void noteResult(int ret);
    bool runTransfer(
        const std::function<int(ZEPLDevice &, const std::function<void(const QString &)> &)> &transfer);

    DevicePtr device_;
    std::atomic<int> result_;
    std::atomic<bool> ran_{false};
};
