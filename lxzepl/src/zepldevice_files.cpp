/*
 * zepldevice_files.cpp - files sent to a device: file checks, model match, and the firmware
 * upgrade and file import of one device as straight lines of steps, each ending in its one
 * clean-up tail; the transfer abort and the burn's stall limit. The upload loop and the
 * burn poll they share are transferupload.cpp's and transferburn.cpp's.
 */
#include <QDebug>

#include "filecheck.h"
#include "fileimage.h"
#include "lxzepl/ZEPLDevice.h"
#include "transferrules.h"
#include "transferrun.h"
#include "zepldevice_p.h"

using lxzepl::BurnEnd;
using lxzepl::FileImage;
using lxzepl::FileKind;
using lxzepl::TransferRun;

// Each of the three checks hands the path to the matching lxzepl check and returns its result
// unchanged; nothing of this device's state is used.
LXt_Error ZEPLDevice::checkFirmwareFile(const QString &path)
{
    return lxzepl::checkFirmwareFile(path);
}

LXt_Error ZEPLDevice::checkConfigFile(const QString &path)
{
    return lxzepl::checkConfigFile(path);
}

LXt_Error ZEPLDevice::checkCustomFile(const QString &path)
{
    return lxzepl::checkCustomFile(path);
}

// Matches the file image currently loaded for the given kind against model2 of this device's
// search record, read through getUserData().
bool ZEPLDevice::isFirmwareFileModelMatched() const
{
    return lxzepl::isFileModelMatched(FileKind::Firmware, getUserData().model2);
}

bool ZEPLDevice::isConfigFileModelMatched() const
{
    return lxzepl::isFileModelMatched(FileKind::Config, getUserData().model2);
}

bool ZEPLDevice::isCustomFileModelMatched() const
{
    return lxzepl::isFileModelMatched(FileKind::Custom, getUserData().model2);
}

namespace {

using UpgradeReport = std::function<void(UpgradeFirmwareStep, int)>;
using ImportReport = std::function<void(ImportFileStep, int)>;

// Where an upgrade ended; its clean-up tail acts on it.
enum class UpgradeEnd { NoSession, FailedBeforeBurn, BurnFailed, BurnAborted, BurnFinished };

// Folds the burn poll's ending into an upgrade ending: Finished and Failed map one to one, and
// every other BurnEnd value is treated as an abort.
UpgradeEnd burnEnd(BurnEnd end)
{
    return end == BurnEnd::Finished ? UpgradeEnd::BurnFinished
           : end == BurnEnd::Failed ? UpgradeEnd::BurnFailed
                                    : UpgradeEnd::BurnAborted;
}

// Runs the upgrade as one straight line: request, open upload, upload, verify, enter the burn,
// start it, poll it. A failing step returns at once with the ending that tells finishUpgrade how
// much to undo, so no step does its own clean-up.
UpgradeEnd upgradeSteps(TransferRun &run, const FileImage &image, const UpgradeReport &report)
{
    const ZEPL_HANDLE h = run.handle;
    report(FirmUpRequest, 0);
    // Only this step returns NoSession: when the device refuses the request there is no upgrade
    // session to finish or abandon.
    if (!run.step("request upgrade", FirmUpRequestFail,
                  [&] { return ZEPL_StartUpgrade(h, image.header(), (int)image.headerSize()); }))
        return UpgradeEnd::NoSession;
    report(RequestUploadData, 0);
    if (!run.step("start upload upgrade data", StartUploadDataFail, [&] { return ZEPL_StartUploadUpgradeData(h); }))
        return UpgradeEnd::FailedBeforeBurn;
    report(StartUploadData, 0);
    run.nap(500);
    if (!lxzepl::uploadPayload(run, image, {ZEPL_UploadUpgradeData, "upload upgrade data",
                                            [&](int percent) { report(Uploading, percent); }}))
        return UpgradeEnd::FailedBeforeBurn;
    // Reported once uploadPayload has returned true, so the caller always sees 100 before the
    // verify step.
    report(Uploading, 100);
    if (!run.step("finish upload upgrade data", VerifyDataFail, [&] { return ZEPL_FinishUploadUpgradeData(h); }))
        return UpgradeEnd::FailedBeforeBurn;
    qInfo().noquote() << QString("finish upload upgrade data success on device %1").arg(run.address);
    report(UploadSuccess, 0);
    report(RequestBurnData, 0);
    // When enterBurn refuses, the run ends as FailedBeforeBurn, so the tail abandons the session
    // and may reboot the device.
    if (!run.enterBurn())
        return UpgradeEnd::FailedBeforeBurn;
    if (!run.step("start burn", BurnRequestFail, [&] { return ZEPL_StartUpgradeProgram(h); }, true))
        return UpgradeEnd::FailedBeforeBurn;
    report(StartBurnData, 0);
    return burnEnd(
        lxzepl::pollBurn(run, [&](int percent) { report(BurnStep, percent); }, lxzepl::standardBurnPolicy()));
}

// The one clean-up tail of an upgrade. A failure before the burn abandons the session (and
// reboots firmware too old to leave it by itself); a failed burn is reported and abandoned;
// a burn aborted from the PC is left to the camera.
LXt_Error finishUpgrade(TransferRun &run, UpgradeEnd end, const UpgradeReport &report)
{
    // Only BurnFinished sends a plain FinishUpgrade and reports BurnFinish; that call's result is
    // recorded but does not change the success returned below.
    switch (end) {
    case UpgradeEnd::BurnFinished:
        ZEPLDeviceImpl::noteResult(ZEPL_FinishUpgrade(run.handle));
        report(BurnFinish, 0);
        qInfo().noquote() << QString("upgrade success on device %1 (%2)").arg(run.address, run.handleText());
        break;
    case UpgradeEnd::FailedBeforeBurn:
        run.abandon(ZEPL_FinishUpgrade);
        // The reboot is sent only when the device's version calls for it and the connection is
        // still up; its result becomes this thread's last result.
        if (lxzepl::upgradeFailureNeedsReboot(run.version.constData()) && run.connected())
            ZEPLDeviceImpl::noteResult(ZEPL_RebootDevice(run.handle));
        break;
    case UpgradeEnd::BurnFailed:
        report(BurnFail, 0);
        run.abandon(ZEPL_FinishUpgrade);
        break;
    // NoSession has nothing to close, and an abort from the PC is left to the camera, so both go
    // straight to the exit log.
    case UpgradeEnd::NoSession:
    case UpgradeEnd::BurnAborted:
        break;
    }
    qInfo().noquote() << QString("device %1 on channel %2 firmup exited...").arg(run.address, run.handleText());
    // Success is asked for only after a finished burn; every other ending passes false to
    // run.result.
    return run.result(end == UpgradeEnd::BurnFinished);
}

// Checks that come before a transfer claims the device; LXt_Success when it may start.
LXt_Error readyToTransfer(TransferRun &run, const std::shared_ptr<const FileImage> &image, const QString &name)
{
    // Checks run in a fixed order: no handle gives LXt_NotConnected with ZEPL_ERR_PARAM recorded;
    // after that the last result is reset to 0 so a missing image is not blamed on an earlier
    // library call.
    if (!run.handle) {
        ZEPLDeviceImpl::noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    ZEPLDeviceImpl::noteResult(0);
    if (!image) {
        qCritical().noquote() << "no checked " + name + " file";
        return LXt_Failed;
    }
    // claim() comes last, so a transfer that fails one of the checks above never holds the device.
    return run.claim() ? LXt_Success : LXt_Failed;
}

} // namespace

LXt_Error ZEPLDevice::upgradeFimrware(std::function<void(UpgradeFirmwareStep, int)> progress)
{
    // The shared pointer keeps this image alive until the run returns; it is dereferenced only
    // after readyToTransfer has rejected a null one.
    TransferRun run(d_, DevUpgrading);
    std::shared_ptr<const FileImage> image = lxzepl::currentFileImage(FileKind::Firmware);
    LXt_Error ready = readyToTransfer(run, image, "firmware");
    if (ready != LXt_Success)
        return ready;
    // A null progress is replaced by a no-op so every step can report unconditionally.
    UpgradeReport report = progress ? progress : [](UpgradeFirmwareStep, int) {};
    // TransferRun reports a failed step as a plain int; it is passed back as an upgrade step with
    // a value of 0.
    run.report_failure = [&](int step) { report((UpgradeFirmwareStep)step, 0); };
    return finishUpgrade(run, upgradeSteps(run, *image, report), report);
}

namespace {

// Where an import ended: its session closed (never opened, or closed by the finishing step,
// refused or not), left open (to abandon), or finished.
enum class ImportEnd { Closed, Open, Finished };

ImportEnd importSteps(TransferRun &run, const FileImage &image, const QString &name, const ImportReport &report)
{
    const ZEPL_HANDLE h = run.handle;
    report(ImportRequest, 0);
    // A refused start returns Closed, as no import session exists to abandon.
    if (!run.step("start import file", ImportRequestFail,
                  [&] { return ZEPL_StartImportFile(h, image.header(), (int)image.headerSize()); }, true))
        return ImportEnd::Closed;
    report(ImportRequestAccepted, 0);
    // From here every failure returns Open, so importFile abandons the session with
    // ZEPL_FinishImportFile.
    if (!run.step("start upload file", ImportStartUploadFail, [&] { return ZEPL_StartUploadFileData(h); }))
        return ImportEnd::Open;
    report(ImportStartUpload, 0);
    run.nap(500);
    if (!lxzepl::uploadPayload(run, image, {ZEPL_UploadFileData, "upload file",
                                            [&](int percent) { report(ImportUploading, percent); }}))
        return ImportEnd::Open;
    if (!run.step("finish upload file", ImportVerifyFail, [&] { return ZEPL_FinishUploadFileData(h); }))
        return ImportEnd::Open;
    qInfo().noquote() << QString("import %1 file success on device %2 (%3)").arg(name, run.address, run.handleText());
    report(ImportUploadFinished, 0);
    // A failure with a nonzero run.code counts as the finishing step having closed the session, so
    // no abandon follows; a failure with run.code 0 leaves it Open to be abandoned.
    if (!run.step("finish import file", ImportVerifyFail, [&] { return ZEPL_FinishImportFile(h); }))
        return run.code == 0 ? ImportEnd::Open : ImportEnd::Closed;
    return ImportEnd::Finished;
}

LXt_Error importFile(ZEPLDeviceImpl *d, FileKind kind, const std::function<void(int, ImportFileStep, int)> &progress)
{
    TransferRun run(d, DevImporting);
    // The first value handed to progress tells the kinds apart: 0 for Config, 1 for Custom; any
    // kind other than Config is named and counted as custom.
    const int file_kind = kind == FileKind::Config ? 0 : 1;
    const QString name = kind == FileKind::Config ? "config" : "custom";
    std::shared_ptr<const FileImage> image = lxzepl::currentFileImage(kind);
    LXt_Error ready = readyToTransfer(run, image, name);
    if (ready != LXt_Success)
        return ready;
    // Wraps the caller's three-argument progress into the two-argument form the steps use, putting
    // file_kind in front and doing nothing when progress is null.
    ImportReport report = [&](ImportFileStep step, int value) {
        if (progress)
            progress(file_kind, step, value);
    };
    run.report_failure = [&](int step) { report((ImportFileStep)step, 0); };
    qInfo().noquote() << QString("ready to import file on device %1 (%2)")
                             .arg(run.address)
                             .arg(lxzepl::transferChunkSize(run.version.constData()));
    qInfo().noquote() << QString("ready to import %1 file on device %2 (%3)").arg(name, run.address, run.handleText());
    ImportEnd end = importSteps(run, *image, name, report);
    // The one clean-up tail: a session left open is abandoned.
    if (end == ImportEnd::Open)
        run.abandon(ZEPL_FinishImportFile);
    qInfo().noquote() << QString("device %1 (%2) import file exited...").arg(run.address, run.handleText());
    // Only a Finished import asks for success; Closed and Open both end as failures.
    return run.result(end == ImportEnd::Finished);
}

} // namespace

// The two import methods differ only in the kind handed to importFile.
LXt_Error ZEPLDevice::importConfigFile(std::function<void(int, ImportFileStep, int)> progress)
{
    return importFile(d_, FileKind::Config, progress);
}

LXt_Error ZEPLDevice::importCustomFile(std::function<void(int, ImportFileStep, int)> progress)
{
    return importFile(d_, FileKind::Custom, progress);
}

bool ZEPLDevice::abortTransfer()
{
    // The abort wins only by moving transfer_phase from PhaseRunning to PhaseAborting in one
    // compare-and-swap; when the swap fails, compare_exchange_strong writes the current phase into
    // phase for the check below.
    int phase = lxzepl::PhaseRunning;
    if (d_->transfer_phase.compare_exchange_strong(phase, lxzepl::PhaseAborting)) {
        qInfo().noquote() << "transfer abort asked on device " + serialNumber();
        return true;
    }
    // Any phase other than PhaseRunning or PhaseAborting, such as no transfer at all, returns
    // false.
    return phase == lxzepl::PhaseAborting; // already asked, the run has not ended yet
}

// No device is passed on, so the limit set here is not tied to this device.
void ZEPLDevice::setBurnStallLimitMs(int ms)
{
    lxzepl::setBurnStallLimit(ms);
}

int ZEPLDevice::burnStallLimitMs()
{
    return lxzepl::burnStallLimit();
}
