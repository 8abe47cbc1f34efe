/*
 * ipcupgradeworker.cpp - one camera's firmware upgrade or file import, its steps turned into
 * translated texts for the camera's row.
 */
#include "ipcupgradeworker.h"

#include <iterator>

#include <QCoreApplication>
#include <QtDebug>

#include "devparams.h"
#include "ipcevent.h"

namespace {

// Firmware steps 0-12; "%1" is the percentage.
const char *const kFirmwareSteps[] = {
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "FirmUpRequest"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "FirmUpRequestFail"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "RequestUploadData"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "StartUploadDataFail"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "StartUploadData"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Uploading %1%"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "UploadSuccess"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "VerifyDataFail"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "RequestBurnData"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "BurnRequestFail"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "StartBurnData"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "BurnStep %1%"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "BurnFinish"),
};

// Import steps 0-7; "%1" is the kind word for steps 0 and 1, the percentage for step 5.
const char *const kImportSteps[] = {
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Import%1Request"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Import%1RequestFail"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "RequestUploadData"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "StartUploadDataFail"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "StartUploadData"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Uploading %1%"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "UploadSuccess"),
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "VerifyDataFail"),
};

constexpr int kPercentFirmwareSteps[] = {5, 11};

QString translated(const char *text)
{
    return QCoreApplication::translate("IPCUpgradeWorker", text);
}

} // namespace

IPCUpgradeWorker::IPCUpgradeWorker(DevicePtr device, QObject *parent)
    : QObject(parent), device_(std::move(device)), result_(LXt_Failed)
{
}

QString IPCUpgradeWorker::firmwareStepText(int step, int percent)
{
    if (step < 0 || step >= static_cast<int>(std::size(kFirmwareSteps)))
        return QString();
    const QString text = translated(kFirmwareSteps[step]);
    for (int withPercent : kPercentFirmwareSteps)
        if (step == withPercent)
            return text.arg(percent);
    return text;
}

QString IPCUpgradeWorker::importStepText(int kind, int step, int percent)
{
    if (step < 0 || step >= static_cast<int>(std::size(kImportSteps)))
        return QString();
    const QString text = translated(kImportSteps[step]);
    if (step == ImportRequest || step == ImportRequestFail)
        return text.arg(kind == 0 ? translated(QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Config"))
                                  : translated(QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Custom")));
    if (step == ImportUploading)
        return text.arg(percent);
    return text;
}

void IPCUpgradeWorker::noteResult(int ret)
{
    // Keep the first failure: a later transfer's success must not hide it.
    if (!ran_.exchange(true) || result_.load() == LXt_Success)
        result_.store(ret);
}

// Runs one transfer for the device, reporting each step under its serial number; false
// (and the critical line) without a device.
bool IPCUpgradeWorker::runTransfer(
    const std::function<int(ZEPLDevice &, const std::function<void(const QString &)> &)> &transfer)
{
    if (!device_) {
        qCritical().noquote() << QString();
        return false;
    }
    const auto record = device_->getUserData();
    const QString key = textField(record.serial_no, sizeof record.serial_no);
    IPCEvent *hub = IPCEvent::instance();
    noteResult(transfer(*device_, [hub, key](const QString &text) { Q_EMIT hub->sig_cmdResult(key, text); }));
    return true;
}

void IPCUpgradeWorker::slot_upgradeFile()
{
    if (runTransfer([](ZEPLDevice &device, const std::function<void(const QString &)> &report) {
            return device.upgradeFimrware(
                [&report](UpgradeFirmwareStep step, int percent) { report(firmwareStepText(step, percent)); });
        }))
        Q_EMIT sig_upgradeDone();
}

void IPCUpgradeWorker::slot_importConfig()
{
    if (runTransfer([](ZEPLDevice &device, const std::function<void(const QString &)> &report) {
            return device.importConfigFile([&report](int kind, ImportFileStep step, int percent) {
                report(importStepText(kind, step, percent));
            });
        }))
        Q_EMIT sig_importConfigDone();
}

void IPCUpgradeWorker::slot_importCustom()
{
    if (runTransfer([](ZEPLDevice &device, const std::function<void(const QString &)> &report) {
            return device.importCustomFile([&report](int kind, ImportFileStep step, int percent) {
                report(importStepText(kind, step, percent));
            });
        }))
        Q_EMIT sig_importCustomDone();
}
