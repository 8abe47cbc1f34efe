/*
 * ipcupgradeworker.cpp - one camera's firmware upgrade or file import, its steps turned into
 * translated texts for the camera's row.
 */
#include "ipcupgradeworker.h"

#include <iterator>

#include <QCoreApplication>
#include <QtDebug>

#include "devparams.h"
#include "ipccommand.h"
#include "ipcevent.h"

namespace {

// Firmware steps 0-13; "%1" is the percentage.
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
    QT_TRANSLATE_NOOP("IPCUpgradeWorker", "BurnFail"),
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

// The firmware steps whose text takes the callback's value as "%1". firmwareText fills the value
// in only for these, and slot_upgradeFile passes -1 as the percent for every other step.
constexpr int kPercentFirmwareSteps[] = {Uploading, BurnStep};

// Looks the text up in the same IPCUpgradeWorker context the QT_TRANSLATE_NOOP entries above are
// listed under, so their translations are found.
QString translated(const char *text)
{
    return QCoreApplication::translate("IPCUpgradeWorker", text);
}

bool firmwareStepHasPercent(int step)
{
    for (int withPercent : kPercentFirmwareSteps)
        if (step == withPercent)
            return true;
    return false;
}

// Bounds-checked lookup by step number. A negative step, or one at or past the 14 entries, gives
// null, which firmwareText turns into an empty string.
const char *firmwareSource(int step)
{
    return step >= 0 && step < static_cast<int>(std::size(kFirmwareSteps)) ? kFirmwareSteps[step] : nullptr;
}

// The same bounds check over the 8 import entries. Out of range gives null, and importText then
// gives an empty string.
const char *importSource(int step)
{
    return step >= 0 && step < static_cast<int>(std::size(kImportSteps)) ? kImportSteps[step] : nullptr;
}

// Kind 0 gives "Config" and every other kind gives "Custom". The word comes back untranslated so
// that importText can translate it or keep it as written, like the step text.
const char *kindWord(int kind)
{
    return kind == 0 ? QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Config") : QT_TRANSLATE_NOOP("IPCUpgradeWorker", "Custom");
}

// Fills a step text in, translated or as written.
QString importText(int kind, int step, int percent, bool translate)
{
    const char *source = importSource(step);
    if (!source)
        return QString();
    const QString text = translate ? translated(source) : QString::fromLatin1(source);
    // The request steps put the kind word into "%1". With translate false and kind 1,
    // "Import%1Request" becomes "ImportCustomRequest".
    if (step == ImportRequest || step == ImportRequestFail)
        return text.arg(translate ? translated(kindWord(kind)) : QString::fromLatin1(kindWord(kind)));
    // Only the uploading step fills "%1" with the percent: 42 gives "Uploading 42%". Every other
    // step comes back as listed.
    if (step == ImportUploading)
        return text.arg(percent);
    return text;
}

QString firmwareText(int step, int percent, bool translate)
{
    const char *source = firmwareSource(step);
    if (!source)
        return QString();
    const QString text = translate ? translated(source) : QString::fromLatin1(source);
    return firmwareStepHasPercent(step) ? text.arg(percent) : text;
}

} // namespace

// result_ starts at LXt_Failed, so result() reads as a failure until noteEnd stores the first
// transfer's result.
IPCUpgradeWorker::IPCUpgradeWorker(DevicePtr device, QObject *parent)
    : QObject(parent), device_(std::move(device)), result_(LXt_Failed)
{
}

// The translated form goes to the camera's row through sig_cmdResult.
QString IPCUpgradeWorker::firmwareStepText(int step, int percent)
{
    return firmwareText(step, percent, true);
}

QString IPCUpgradeWorker::importStepText(int kind, int step, int percent)
{
    return importText(kind, step, percent, true);
}

// The untranslated form is kept as lastStep_ and copied into the outcome of a failed transfer, so
// the machine-readable step does not depend on the UI language.
QString IPCUpgradeWorker::firmwareStepName(int step, int percent)
{
    return firmwareText(step, percent, false);
}

QString IPCUpgradeWorker::importStepName(int kind, int step, int percent)
{
    return importText(kind, step, percent, false);
}

CmdOutcome IPCUpgradeWorker::outcome() const
{
    // noteEnd writes outcome_ on the transfer's thread, so reads from other threads go through the
    // same lock.
    std::lock_guard<std::mutex> locker(lock_);
    return outcome_;
}

void IPCUpgradeWorker::requestStop(CmdOutcome::Kind reason)
{
    // Comparing against -1 keeps only the first reason: a later requestStop with another reason
    // leaves it unchanged, but still retries the abort.
    int none = -1;
    stopReason_.compare_exchange_strong(none, int(reason));
    abortIfStopped();
}

// Once the camera accepts an abort, aborted_ stays true, so it is not asked again. noteEnd then
// blames the stop reason rather than the device's error.
void IPCUpgradeWorker::abortIfStopped()
{
    // A camera that burns refuses the abort; it is asked again at its next step, and keeps
    // refusing until the burn has ended.
    if (stopReason_.load() >= 0 && !aborted_.load() && device_ && device_->abortTransfer())
        aborted_.store(true);
}

void IPCUpgradeWorker::report(const QString &key, const Step &step)
{
    // Set before anything else, so started() turns true with the first step the camera reports.
    started_.store(true);
    {
        std::lock_guard<std::mutex> locker(lock_);
        // Stored before the signals go out, so a failure right after this step names it in the
        // outcome.
        lastStep_ = step.name;
    }
    IPCEvent *hub = IPCEvent::instance();
    Q_EMIT hub->sig_cmdResult(key, step.text);
    Q_EMIT hub->sig_cmdProgress(key, step.command, step.step, step.percent);
    // Each step is another chance for a pending stop to abort, which is how a refused abort during
    // a burn gets retried.
    abortIfStopped();
}

void IPCUpgradeWorker::noteEnd(int ret, bool notStarted)
{
    CmdOutcome outcome;
    const int reason = stopReason_.load();
    // A missing device outranks everything else, and runTransfer reaches here with notStarted
    // true.
    if (!device_) {
        outcome = CmdOutcome::of(CmdOutcome::NotInDeviceMap);
    } else if (ret == LXt_Success) {
        outcome = CmdOutcome();
    } else if (reason >= 0 && (notStarted || aborted_.load() || ZEPLDevice::lastLibraryResult() == 0)) {
        outcome = CmdOutcome::of(CmdOutcome::Kind(reason));
    } else {
        const int status = device_->getConnectStatus();
        outcome = CmdOutcome::fromDeviceCall(ret, ZEPLDevice::lastLibraryResult(), status);
        // A transfer that had its connection when it began and ends without it lost it.
        if (status != ChannelConnected && outcome.kind != CmdOutcome::Refused && ret != LXt_NotConnected)
            outcome.kind = CmdOutcome::ConnectionLost;
    }
    std::lock_guard<std::mutex> locker(lock_);
    // Only a failure carries the step it ended at; a success keeps an empty step.
    if (ret != LXt_Success)
        outcome.step = lastStep_;
    // Keep the first failure: a later transfer's success must not hide it.
    if (!ran_.exchange(true) || result_.load() == LXt_Success) {
        result_.store(ret);
        outcome_ = outcome;
    }
}

// Runs one transfer for the device, reporting each step under its serial number; false
// (and the critical line) without a device. The done signal follows in every case, so that
// the command always comes to its end.
bool IPCUpgradeWorker::runTransfer(const Transfer &transfer)
{
    if (!device_) {
        qCritical().noquote() << QString();
        noteEnd(LXt_Failed, true);
        return false;
    }
    // The serial number is read once and keys every step the transfer reports.
    const auto record = device_->getUserData();
    const QString key = serialOf(record);
    if (stopReason_.load() >= 0) {
        // Stopped before it began: nothing goes to the camera.
        noteEnd(LXt_Failed, true);
        return true;
    }
    // The reporter captures the key by value. The transfer's int result goes to noteEnd with
    // notStarted false, since at least the request was attempted.
    noteEnd(transfer(*device_, [this, key](const Step &step) { report(key, step); }), false);
    return true;
}

// The done signal is emitted after runTransfer has returned, whatever it returned, so result() and
// outcome() are already set when a listener reads them.
void IPCUpgradeWorker::slot_upgradeFile()
{
    runTransfer([](ZEPLDevice &device, const Reporter &report) {
        return device.upgradeFimrware([&report](UpgradeFirmwareStep step, int value) {
            // The text always gets the value, but only the percentage steps use it. For all other
            // steps the numeric percent is -1.
            const int percent = firmwareStepHasPercent(step) ? value : -1;
            report({CmdUpgrade, step, percent, firmwareStepText(step, value), firmwareStepName(step, value)});
        });
    });
    Q_EMIT sig_upgradeDone();
}

void IPCUpgradeWorker::slot_importConfig()
{
    runTransfer([](ZEPLDevice &device, const Reporter &report) {
        // The kind passed by the device call chooses between the Config and Custom words in the
        // request texts.
        return device.importConfigFile([&report](int kind, ImportFileStep step, int value) {
            const int percent = step == ImportUploading ? value : -1;
            report({CmdImportFile, step, percent, importStepText(kind, step, value), importStepName(kind, step, value)});
        });
    });
    Q_EMIT sig_importConfigDone();
}

void IPCUpgradeWorker::slot_importCustom()
{
    runTransfer([](ZEPLDevice &device, const Reporter &report) {
        return device.importCustomFile([&report](int kind, ImportFileStep step, int value) {
            const int percent = step == ImportUploading ? value : -1;
            report({CmdImportFile, step, percent, importStepText(kind, step, value), importStepName(kind, step, value)});
        });
    });
    Q_EMIT sig_importCustomDone();
}
