/*
 * transferupload.cpp - the run of one transfer (claim, abort checks, request steps, session
 * abandonment, final result) and the upload loop shared by upgrade and import.
 */
#include "transferrun.h"

#include <algorithm>

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include "transferrules.h"

namespace lxzepl {

namespace {

constexpr int kReportEveryMs = 1000;
constexpr int kSliceMs = 50;
constexpr int kBufferFullSleepMs = 10;
// A send buffer that stays full this long means the connection no longer drains.
constexpr int kBufferFullLimitMs = 30000;

} // namespace

TransferRun::TransferRun(ZEPLDeviceImpl *device, DevStatus run_status) : d(device), status(run_status)
{
    std::lock_guard<std::mutex> locker(d->mutex);
    handle = d->cmd_handle;
    address = QString::fromUtf8(d->record.address);
    version = QByteArray(d->record.software_version);
}

TransferRun::~TransferRun()
{
    if (!claimed_)
        return;
    d->dev_status = DevIdle;
    d->transfer_phase = PhaseNone;
}

bool TransferRun::claim()
{
    int idle = PhaseNone;
    if (!d->transfer_phase.compare_exchange_strong(idle, PhaseRunning)) {
        qCritical().noquote() << QString("a transfer already runs on device %1").arg(address);
        return false;
    }
    claimed_ = true;
    d->dev_status = status;
    return true;
}

bool TransferRun::stopRequested() const
{
    return d->transfer_phase.load() == PhaseAborting || d->dev_status.load() != status;
}

bool TransferRun::connected() const
{
    return d->cmd_status.load() == ChannelConnected;
}

bool TransferRun::step(const char *what, int fail_step, const std::function<int()> &call, bool with_handle)
{
    if (stopRequested()) {
        code = 0;
        return false;
    }
    // The library would answer 103 for a lost connection too; deciding here keeps a step
    // from going out on a connection that logged in again without the camera's session.
    code = ZEPLDeviceImpl::noteResult(connected() ? call() : ZEPL_ERR_PARAM);
    if (code == ZEPL_OK)
        return true;
    QString line = QString("%1 failed with %2 on device %3").arg(QString::fromLatin1(what)).arg(code).arg(address);
    if (with_handle)
        line += QString(" (%1)").arg(handleText());
    qCritical().noquote() << line;
    if (fail_step >= 0 && report_failure)
        report_failure(fail_step);
    return false;
}

void TransferRun::abandon(int (*finish)(ZEPL_HANDLE)) const
{
    if (connected())
        ZEPLDeviceImpl::noteResult(finish(handle));
}

bool TransferRun::nap(int ms) const
{
    for (int slept = 0; slept < ms; slept += kSliceMs) {
        if (d->dev_status.load() != status)
            return false;
        QThread::msleep(kSliceMs);
    }
    return d->dev_status.load() == status;
}

LXt_Error TransferRun::result(bool ok) const
{
    if (ok)
        return LXt_Success;
    if (code == 0)
        qWarning().noquote() << QString("transfer aborted on device %1").arg(address);
    // The abandoning requests of the clean-up must not hide what ended the run.
    ZEPLDeviceImpl::noteResult(code);
    return LXt_Failed;
}

QString TransferRun::handleText() const
{
    return QString::number((quintptr)handle, 16);
}

namespace {

void logFailure(const TransferRun &run, const char *what, int ret)
{
    qCritical().noquote() << QString("%1 failed with %2 on device %3").arg(what).arg(ret).arg(run.address);
}

// After a 109: true when the chunk should be offered again (after a short sleep, as the
// buffer drains while the connection sends); the first 109 of a series is logged.
bool waitForRoom(const TransferRun &run, const char *what, QElapsedTimer &full_since)
{
    if (!full_since.isValid()) {
        logFailure(run, what, ZEPL_ERR_BUF_FULL);
        full_since.start();
    }
    if (full_since.elapsed() >= kBufferFullLimitMs)
        return false;
    QThread::msleep(kBufferFullSleepMs);
    return true;
}

} // namespace

bool uploadPayload(TransferRun &run, const FileImage &image, const UploadHooks &hooks)
{
    const uint8_t *payload = image.payload();
    const size_t total = image.payloadSize();
    const size_t chunk = (size_t)transferChunkSize(run.version.constData());
    size_t sent = 0;
    QElapsedTimer clock, full_since;
    clock.start();
    qint64 last_report = -kReportEveryMs;
    while (sent < total) {
        if (run.stopRequested() || !run.connected()) {
            run.code = run.stopRequested() ? 0 : ZEPL_ERR_PARAM;
            return false;
        }
        int n = (int)std::min(chunk, total - sent);
        int ret = ZEPLDeviceImpl::noteResult(hooks.send(run.handle, payload + sent, n));
        if (ret == ZEPL_ERR_BUF_FULL && waitForRoom(run, hooks.what, full_since))
            continue;
        if (ret != ZEPL_OK) {
            if (ret != ZEPL_ERR_BUF_FULL)
                logFailure(run, hooks.what, ret);
            run.code = ret;
            return false;
        }
        full_since.invalidate();
        sent += (size_t)n;
        if (clock.elapsed() - last_report >= kReportEveryMs) {
            hooks.percent((int)(sent * 100 / total));
            last_report = clock.elapsed();
        }
    }
    return true;
}

} // namespace lxzepl
