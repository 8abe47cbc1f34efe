/*
 * transferprogress.h - one camera's running upgrade or import as the command line follows
 * it: which step lines are worth printing (every new step; a percentage step at most every
 * 25 % and always at 100 %), whether the camera is burning firmware, and when its progress
 * last moved.
 */
#pragma once

#include <QString>

class TransferProgress {
public:
    // command: CmdUpgrade or CmdImportFile; importKinds: the import's file mask (1
    // customisation, 2 configuration; the customisation goes first).
    TransferProgress(int command = 0, int importKinds = 0);

    // Notes one reported step (IPCEvent::sig_cmdProgress) at nowMs; the step's text when it
    // is worth a line, else an empty text.
    QString note(int step, int percent, qint64 nowMs);

    // Asked for a burn, or burning: the camera must not be cut off.
    bool burning() const;
    // When the step or its percentage last changed (nowMs of note), -1 before any step.
    qint64 lastMoveMs() const { return lastMoveMs_; }

private:
    bool worthShowing(int step, int percent);
    QString stepText(int step, int percent) const;

    int command_;
    int importKinds_;
    int step_ = -1;
    int percent_ = -1;
    int shownStep_ = -1;
    int shownPercent_ = -1;
    int fileIndex_ = 0;       // imports: which of the files is being sent
    qint64 lastMoveMs_ = -1;
};
