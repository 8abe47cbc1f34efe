/*
 * transferprogress.cpp - progress lines from the worker's step numbers. The line shows the
 * same translated text as the camera's row (IPCUpgradeWorker's step texts); the choice of
 * lines is made on the numbers, never on the translated text.
 */
#include "transferprogress.h"

#include "ipccommand.h"
#include "ipcupgradeworker.h"
#include "lxzepl/zepl_types.h"

namespace {

// Percentage steps are shown at most every this many percent (and always at 100).
constexpr int kPercentStride = 25;
// The import step texts name the file kind: 0 configuration, 1 customisation.
constexpr int kConfigKind = 0;
constexpr int kCustomKind = 1;

} // namespace

TransferProgress::TransferProgress(int command, int importKinds) : command_(command), importKinds_(importKinds) {}

QString TransferProgress::note(int step, int percent, qint64 nowMs)
{
    // Each file of an import starts again at its request step.
    if (command_ == CmdImportFile && step == ImportRequest && step_ > ImportRequest)
        ++fileIndex_;
    if (step != step_ || percent != percent_)
        lastMoveMs_ = nowMs;
    step_ = step;
    percent_ = percent;
    return worthShowing(step, percent) ? stepText(step, percent) : QString();
}

bool TransferProgress::worthShowing(int step, int percent)
{
    if (step == shownStep_) {
        if (percent < 0 || percent == shownPercent_)
            return false;
        if (percent != 100 && percent < shownPercent_ + kPercentStride)
            return false;
    }
    shownStep_ = step;
    shownPercent_ = percent;
    return true;
}

QString TransferProgress::stepText(int step, int percent) const
{
    QString text;
    if (command_ == CmdUpgrade) {
        text = IPCUpgradeWorker::firmwareStepText(step, percent);
    } else {
        const bool customFirst = (importKinds_ & 1) != 0;
        const bool secondFile = fileIndex_ > 0 && (importKinds_ & 3) == 3;
        const int kind = customFirst && !secondFile ? kCustomKind : kConfigKind;
        text = IPCUpgradeWorker::importStepText(kind, step, percent);
    }
    if (!text.isEmpty())
        return text;
    // A step this build has no text for still shows up.
    return percent >= 0 ? QStringLiteral("Step%1 %2%").arg(step).arg(percent) : QStringLiteral("Step%1").arg(step);
}

bool TransferProgress::burning() const
{
    return command_ == CmdUpgrade &&
           (step_ == RequestBurnData || step_ == StartBurnData || step_ == BurnStep);
}
