/*
 * transferrun.h - what a firmware upgrade and a file import share: the run of one transfer
 * (its device, connection, abort state and the result that ended it), the one upload loop
 * both send their payload through, and the burn poll of an upgrade.
 *
 * Abort protocol: ZEPLDeviceImpl::transfer_phase moves None -> Running when a run claims the
 * device, Running -> Aborting on abortTransfer(), Running -> Burning just before the burn
 * request, and back to None when the run ends. Every move is a compare-and-swap, so an
 * accepted abort and a sent burn request exclude each other.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "fileimage.h"
#include "lxzepl/zepl_types.h"
#include "zepldevice_p.h"

namespace lxzepl {

enum TransferPhase : int { PhaseNone = 0, PhaseRunning = 1, PhaseAborting = 2, PhaseBurning = 3 };

constexpr int kDefaultBurnStallLimitMs = 5 * 60 * 1000;

// One upgrade or import of one device, from its first step to its clean-up. Lives on the
// thread that runs the transfer.
class TransferRun {
public:
    TransferRun(ZEPLDeviceImpl *device, DevStatus status);
    ~TransferRun(); // when claimed: the device goes back to DevIdle and no transfer phase
    TransferRun(const TransferRun &) = delete;
    TransferRun &operator=(const TransferRun &) = delete;

    // Takes the device for this run and sets its status; false when another run has it.
    bool claim();
    // An abort was asked: abortTransfer(), or the device status left this run's status.
    bool stopRequested() const;
    bool connected() const;
    // Runs one request step unless an abort was asked. False when it did not run (code 0)
    // or was not accepted: then code holds the result, the failure is logged as
    // "<what> failed with <ret> on device <address>" and fail_step (if >= 0) is reported.
    bool step(const char *what, int fail_step, const std::function<int()> &call, bool with_handle = false);
    // Moves to the burn unless an abort came first; once true, abortTransfer() refuses.
    bool enterBurn();
    // Ends the camera's session with finish when the connection is still up.
    void abandon(int (*finish)(ZEPL_HANDLE)) const;
    // Sleeps up to ms in short slices; false as soon as the device leaves this run's status.
    bool nap(int ms) const;
    // Logs an abort and leaves code as the thread's last library result when the run failed.
    LXt_Error result(bool ok) const;
    QString handleText() const;

    ZEPLDeviceImpl *const d;
    const DevStatus status;
    ZEPL_HANDLE handle = nullptr;
    QString address;
    QByteArray version;
    std::function<void(int)> report_failure; // reports a failure step; set by the procedure
    int code = 0; // libzepl result of the step that ended the run; 0 after an abort

private:
    bool claimed_ = false;
};

struct UploadHooks {
    int (*send)(ZEPL_HANDLE, const uint8_t *, int);
    const char *what; // for the log line: "upload upgrade data", "upload file"
    std::function<void(int)> percent;
};

// Sends the image's payload in chunks sized by the camera's version, reporting
// sent * 100 / total at most once a second. A full send buffer (109) is offered again after
// a short sleep; an abort, a lost connection or any other failure ends it. False when the
// payload was not sent whole, with run.code set.
bool uploadPayload(TransferRun &run, const FileImage &image, const UploadHooks &hooks);

enum class BurnEnd { Finished, Failed, Aborted };

// How a burn is watched: the poll period, the stall limit and the progress request.
struct BurnPolicy {
    int poll_ms;
    int stall_ms;
    int (*progress)(ZEPL_HANDLE, int *);
};

// The process-wide stall limit of a burn (ZEPLDevice::setBurnStallLimitMs): values <= 0
// restore kDefaultBurnStallLimitMs.
void setBurnStallLimit(int ms);
int burnStallLimit();

// A poll a second, the process-wide stall limit, and ZEPL_GetUpgradeProgramProgress.
BurnPolicy standardBurnPolicy();

// Polls the burn the camera has accepted, reporting each answered progress through step.
// Failed after three failed answers in a row (code: the last one), when the progress has
// not moved for the stall limit (code 108) or when the connection is lost (code 103);
// Aborted when the device status left DevUpgrading (code 0).
BurnEnd pollBurn(TransferRun &run, const std::function<void(int)> &step, const BurnPolicy &policy);

} // namespace lxzepl
