/*
 * zepldeviceimpl_transfer.cpp - file checks, model match, and the stepwise firmware upgrade
 * and file import of one device, reporting each step to the caller's progress function.
 */
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include "filecheck.h"
#include "fileimage.h"
#include "lxzepl/ZEPLDevice.h"
#include "transferrules.h"
#include "zepldeviceimpl.h"

using lxzepl::FileImage;
using lxzepl::FileKind;

namespace {

// Wait between two reads of the burn progress in burnFirmware, so the device is polled about once
// a second.
constexpr int kBurnPollMs = 1000;
// Least time between two progress reports of the upload loops, so a fast transfer does not call
// the caller's progress function once for every chunk.
constexpr int kReportEveryMs = 1000;
// Sleep slice of napWhile; it bounds how late a change of dev_status is noticed, at most about 50
// ms.
constexpr int kSliceMs = 50;

// Sleeps up to ms, in slices, while the device stays in status; false when it left it.
bool napWhile(ZEPLDeviceImpl *d, int status, int ms)
{
    // With ms = 500 the loop checks the status and sleeps ten times, then checks once more at the
    // end; with ms of zero or less it only does the final check.
    for (int slept = 0; slept < ms; slept += kSliceMs) {
        if (d->dev_status.load() != status)
            return false;
        QThread::msleep(kSliceMs);
    }
    return d->dev_status.load() == status;
}

// Snapshot of the fields the transfers need, so the long network calls run without holding the
// device mutex.
struct DeviceView {
    ZEPL_HANDLE handle;
    QString address;
    QByteArray version;
};

DeviceView viewOf(ZEPLDeviceImpl *d)
{
    // The record and command handle are read under the device mutex so handle, address and version
    // come from one consistent state.
    std::lock_guard<std::mutex> locker(d->mutex);
    return {d->cmd_handle, QString::fromUtf8(d->record.address), QByteArray(d->record.software_version)};
}

} // namespace

// The three checks and the three model matches only pass the path, or the kind and the device's
// model2, on to lxzepl and return its answer unchanged.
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

// Uploads the payload chunk by chunk; 0 done, -1 failure (connection lost, abort or refusal).
int uploadFirmware(ZEPLDeviceImpl *d, const DeviceView &v, const FileImage &image, const UpgradeReport &report)
{
    const uint8_t *p = image.payload();
    size_t total = image.payloadSize(), remaining = total, sent = 0;
    // Chunk size follows the device's software version, so older and newer firmware can get
    // different chunk sizes.
    int chunk = lxzepl::transferChunkSize(v.version.constData());
    QElapsedTimer clock;
    clock.start();
    // Starting at minus one period makes the first successful chunk report at once, since the
    // elapsed time near 0 minus -1000 is already 1000.
    qint64 last_report = -kReportEveryMs;
    // Another thread can end the upload by moving dev_status away from DevUpgrading; the loop then
    // leaves and the result depends only on whether all bytes were sent.
    while (d->dev_status.load() == DevUpgrading) {
        // The connection is checked before the remaining count, so a drop right after the last
        // chunk still counts as a failure.
        if (d->cmd_status.load() != ZEPL_CONN_CONNECTED)
            return -1;
        // A payload of zero bytes returns here before any division by total.
        if (remaining == 0)
            return 0;
        // The last chunk is shortened to what is left: with chunk 4096 and 1000 bytes left, n is
        // 1000.
        int n = (int)std::min<size_t>((size_t)chunk, remaining);
        int ret = ZEPL_UploadUpgradeData(v.handle, p, n);
        if (ret == ZEPL_OK) {
            p += n;
            sent += (size_t)n;
            remaining -= (size_t)n;
            if (clock.elapsed() - last_report >= kReportEveryMs) {
                // The percentage is counted from bytes sent, e.g. 3 MiB of 12 MiB gives 25.
                report(Uploading, (int)(sent * 100 / total));
                last_report = clock.elapsed();
            }
            continue;
        }
        qCritical().noquote() << QString("upload upgrade data failed with %1 on device %2").arg(ret).arg(v.address);
        // A full buffer is the only error that is retried; p is not advanced, so the same chunk
        // goes again after the pause.
        if (ret != ZEPL_ERR_BUF_FULL)
            return -1;
        QThread::msleep(10); // the queue drains as the connection sends
    }
    return remaining == 0 ? 0 : -1;
}

// Starts the burn and polls it; true when the camera reported 100.
bool burnFirmware(ZEPLDeviceImpl *d, const DeviceView &v, const UpgradeReport &report)
{
    // The burn is asked for only after the whole payload was uploaded and its finish accepted by
    // the caller.
    int ret = ZEPL_StartUpgradeProgram(v.handle);
    if (ret != ZEPL_OK) {
        qCritical().noquote() << QString("start burn failed with %1 on device %2 (%3)")
                                     .arg(ret)
                                     .arg(v.address)
                                     .arg((quintptr)v.handle, 0, 16);
        report(BurnRequestFail, 0);
        return false;
    }
    report(StartBurnData, 0);
    int progress = 0;
    // The progress is polled once per kBurnPollMs for as long as dev_status stays DevUpgrading; a
    // status change or a dropped connection ends the loop with false.
    while (napWhile(d, DevUpgrading, kBurnPollMs)) {
        if (d->cmd_status.load() != ZEPL_CONN_CONNECTED)
            break;
        // A failed progress read is skipped, and the loop simply polls again.
        if (ZEPL_GetUpgradeProgramProgress(v.handle, &progress) == ZEPL_OK) {
            report(BurnStep, progress);
            if (progress >= 100) {
                // On success the upgrade session is finished here, because the caller's cleanup
                // runs only when failure_b is set.
                ZEPL_FinishUpgrade(v.handle);
                return true;
            }
        }
    }
    return false;
}

} // namespace

LXt_Error ZEPLDevice::upgradeFimrware(std::function<void(UpgradeFirmwareStep, int)> progress)
{
    // Nothing is changed on the device object when there is no command handle; the call just
    // returns LXt_NotConnected.
    DeviceView v = viewOf(d_);
    if (!v.handle)
        return LXt_NotConnected;
    std::shared_ptr<const FileImage> image = lxzepl::currentFileImage(FileKind::Firmware);
    if (!image) {
        qCritical() << "no checked firmware file";
        return LXt_Failed;
    }
    // An empty progress function is replaced by a no-op, so every report below can be called
    // without a check.
    UpgradeReport report = progress ? progress : [](UpgradeFirmwareStep, int) {};
    // From here on, every path runs down to the reset to DevIdle below, and other threads can stop
    // the upload or burn by changing this status.
    d_->dev_status = DevUpgrading;
    // failure_b is set only for failures after the device accepted the upgrade request; a refused
    // request leaves it false, so no FinishUpgrade or reboot follows.
    bool ok = false, failure_b = false;
    report(FirmUpRequest, 0);
    int ret = ZEPL_StartUpgrade(v.handle, image->header(), (int)image->headerSize());
    if (ret != ZEPL_OK) {
        report(FirmUpRequestFail, 0);
        qCritical().noquote() << QString("request upgrade failed with %1 on device %2").arg(ret).arg(v.address);
    } else {
        report(RequestUploadData, 0);
        ret = ZEPL_StartUploadUpgradeData(v.handle);
        if (ret != ZEPL_OK) {
            report(StartUploadDataFail, 0);
            qCritical().noquote()
                << QString("start upload upgrade data failed with %1 on device %2").arg(ret).arg(v.address);
            failure_b = true;
        } else {
            report(StartUploadData, 0);
            // A short wait of up to 500 ms before the first chunk; its result is ignored because
            // uploadFirmware checks the status again itself.
            napWhile(d_, DevUpgrading, 500);
            if (uploadFirmware(d_, v, *image, report) != 0) {
                failure_b = true;
            } else {
                // An explicit 100 is reported because the throttled reports of the upload may have
                // skipped the final percentage.
                report(Uploading, 100);
                ret = ZEPL_FinishUploadUpgradeData(v.handle);
                if (ret != ZEPL_OK) {
                    report(VerifyDataFail, 0);
                    qCritical().noquote()
                        << QString("finish upload upgrade data failed with %1 on device %2").arg(ret).arg(v.address);
                    failure_b = true;
                } else {
                    qInfo().noquote() << QString("finish upload upgrade data success on device %1").arg(v.address);
                    report(UploadSuccess, 0);
                    report(RequestBurnData, 0);
                    ok = burnFirmware(d_, v, report);
                }
            }
        }
    }
    if (ok) {
        report(BurnFinish, 0);
        qInfo().noquote()
            << QString("upgrade success on device %1 (%2)").arg(v.address).arg((quintptr)v.handle, 0, 16);
    }
    // The session is closed on failure, and the device is rebooted only when its version asks for
    // it and the connection is still up.
    if (failure_b) {
        ZEPL_FinishUpgrade(v.handle);
        if (lxzepl::upgradeFailureNeedsReboot(v.version.constData()) &&
            d_->cmd_status.load() == ZEPL_CONN_CONNECTED)
            ZEPL_RebootDevice(v.handle);
    }
    d_->dev_status = DevIdle;
    qInfo().noquote() << QString("device %1 on channel %2 firmup exited...").arg(v.address).arg((quintptr)v.handle, 0, 16);
    return ok ? LXt_Success : LXt_Failed;
}

namespace {

using ImportReport = std::function<void(int, ImportFileStep, int)>;

LXt_Error importFile(ZEPLDeviceImpl *d, FileKind kind, const ImportReport &progress)
{
    DeviceView v = viewOf(d);
    if (!v.handle)
        return LXt_NotConnected;
    // The first argument handed to the progress function tells the files apart: 0 for config, 1
    // for custom.
    const int file_kind = kind == FileKind::Config ? 0 : 1;
    const QString name = kind == FileKind::Config ? "config" : "custom";
    std::shared_ptr<const FileImage> image = lxzepl::currentFileImage(kind);
    if (!image) {
        qCritical().noquote() << "no checked " + name + " file";
        return LXt_Failed;
    }
    // The progress function is captured by reference and is skipped when empty.
    auto report = [&](ImportFileStep step, int value) {
        if (progress)
            progress(file_kind, step, value);
    };
    int chunk = lxzepl::transferChunkSize(v.version.constData());
    qInfo().noquote() << QString("ready to import file on device %1 (%2)").arg(v.address).arg(chunk);
    d->dev_status = DevImporting;
    qInfo().noquote() << QString("ready to import %1 file on device %2 (%3)")
                             .arg(name, v.address)
                             .arg((quintptr)v.handle, 0, 16);
    LXt_Error result = LXt_Failed;
    bool failure_b = false;
    report(ImportRequest, 0);
    int ret = ZEPL_StartImportFile(v.handle, image->header(), (int)image->headerSize());
    if (ret != ZEPL_OK) {
        report(ImportRequestFail, 0);
        qCritical().noquote() << QString("start import file failed with %1 on device %2 (%3)")
                                     .arg(ret)
                                     .arg(v.address)
                                     .arg((quintptr)v.handle, 0, 16);
    } else if (report(ImportRequestAccepted, 0), (ret = ZEPL_StartUploadFileData(v.handle)) != ZEPL_OK) {
        report(ImportStartUploadFail, 0);
        qCritical().noquote() << QString("start upload file failed with %1 on device %2").arg(ret).arg(v.address);
        failure_b = true;
    } else {
        report(ImportStartUpload, 0);
        napWhile(d, DevImporting, 500);
        const uint8_t *p = image->payload();
        size_t total = image->payloadSize(), remaining = total, sent = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 last_report = -kReportEveryMs;
        for (;;) {
            // When the status changes or the connection drops, the import counts as a success only
            // if nothing remained to send.
            if (d->dev_status.load() != DevImporting || d->cmd_status.load() != ZEPL_CONN_CONNECTED) {
                failure_b = remaining > 0;
                result = remaining > 0 ? LXt_Failed : LXt_Success;
                break;
            }
            // The result of the upload finish only decides whether success is logged; the finish
            // report, FinishImportFile and LXt_Success follow in either case.
            if (remaining == 0) {
                if (ZEPL_FinishUploadFileData(v.handle) == ZEPL_OK)
                    qInfo().noquote() << QString("import %1 file success on device %2 (%3)")
                                             .arg(name, v.address)
                                             .arg((quintptr)v.handle, 0, 16);
                report(ImportUploadFinished, 0);
                ZEPL_FinishImportFile(v.handle);
                result = LXt_Success;
                break;
            }
            int n = (int)std::min<size_t>((size_t)chunk, remaining);
            ret = ZEPL_UploadFileData(v.handle, p, n);
            // Unlike the firmware upload, every upload error ends the import at once, a full
            // buffer included.
            if (ret != ZEPL_OK) {
                qCritical().noquote() << QString("upload file failed with %1 on device %2").arg(ret).arg(v.address);
                failure_b = true;
                break;
            }
            p += n;
            sent += (size_t)n;
            remaining -= (size_t)n;
            // Since the elapsed time is in whole milliseconds, more than 999 is the same
            // one-second throttle as kReportEveryMs.
            if (clock.elapsed() - last_report > 999) {
                report(ImportUploading, (int)(sent * 100 / total));
                last_report = clock.elapsed();
            }
        }
    }
    // FinishImportFile is not called twice: the success path already called it, and there
    // failure_b stays false.
    if (failure_b)
        ZEPL_FinishImportFile(v.handle);
    // The status goes back to DevIdle on every path after it was set to DevImporting, so later
    // operations see the device free.
    d->dev_status = DevIdle;
    qInfo().noquote() << QString("device %1 (%2) import file exited...").arg(v.address).arg((quintptr)v.handle, 0, 16);
    return result;
}

} // namespace

LXt_Error ZEPLDevice::importConfigFile(std::function<void(int, ImportFileStep, int)> progress)
{
    return importFile(d_, FileKind::Config, progress);
}

LXt_Error ZEPLDevice::importCustomFile(std::function<void(int, ImportFileStep, int)> progress)
{
    return importFile(d_, FileKind::Custom, progress);
}
