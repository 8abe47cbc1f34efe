/*
 * transferburn.cpp - the burn of an upgrade: the move into it that shuts out aborts, the
 * progress poll with its failure rules, and the process-wide stall limit.
 */
#include <QDebug>
#include <QElapsedTimer>
#include <atomic>

#include "lxzepl/ZEPLDevice.h"
#include "transferrun.h"

namespace lxzepl {

namespace {

constexpr int kBurnPollMs = 1000;
// One lost or refused answer is not fatal; this many in a row are.
constexpr int kBurnFailuresInARow = 3;

std::atomic<int> g_burn_stall_limit_ms{kDefaultBurnStallLimitMs};

// The reason a burn poll ends the burn before 100, or 0 to poll again.
int burnFault(const TransferRun &run, const QElapsedTimer &since_moved, int stall_ms, int last)
{
    if (!run.connected()) {
        qCritical().noquote() << QString("burn lost its connection on device %1").arg(run.address);
        return ZEPL_ERR_PARAM;
    }
    if (since_moved.elapsed() >= stall_ms) {
        qCritical().noquote() << QString("burn stalled at %1% for %2 ms on device %3")
                                     .arg(last)
                                     .arg(since_moved.elapsed())
                                     .arg(run.address);
        return ZEPL_ERR_NO_RESPONSE;
    }
    return 0;
}

} // namespace

bool TransferRun::enterBurn()
{
    int running = PhaseRunning;
    if (!d->transfer_phase.compare_exchange_strong(running, PhaseBurning) || d->dev_status.load() != status) {
        code = 0;
        return false;
    }
    return true;
}

BurnPolicy standardBurnPolicy()
{
    return {kBurnPollMs, burnStallLimit(), ZEPL_GetUpgradeProgramProgress};
}

BurnEnd pollBurn(TransferRun &run, const std::function<void(int)> &step, const BurnPolicy &policy)
{
    QElapsedTimer since_moved;
    since_moved.start();
    int last = 0, failures = 0;
    while (run.nap(policy.poll_ms)) {
        if ((run.code = burnFault(run, since_moved, policy.stall_ms, last)) != 0)
            return BurnEnd::Failed;
        int progress = 0;
        int ret = ZEPLDeviceImpl::noteResult(policy.progress(run.handle, &progress));
        if (ret != ZEPL_OK) {
            qWarning().noquote() << QString("burn progress failed with %1 on device %2").arg(ret).arg(run.address);
            run.code = ret;
            if (++failures >= kBurnFailuresInARow)
                return BurnEnd::Failed;
            continue;
        }
        failures = 0;
        step(progress);
        if (progress >= 100)
            return BurnEnd::Finished;
        if (progress != last) {
            last = progress;
            since_moved.restart();
        }
    }
    run.code = 0;
    return BurnEnd::Aborted;
}

void setBurnStallLimit(int ms)
{
    g_burn_stall_limit_ms = ms > 0 ? ms : kDefaultBurnStallLimitMs;
}

int burnStallLimit()
{
    return g_burn_stall_limit_ms.load();
}

} // namespace lxzepl
