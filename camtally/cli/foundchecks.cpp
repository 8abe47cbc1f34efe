/*
 * foundchecks.cpp - --expect and duplicate serial numbers and MACs.
 */
#include "foundchecks.h"

#include "commandruns.h"
#include "duplicates.h"

namespace {

bool touchesTargets(const DuplicateGroup &group, const TargetSelection &selection)
{
    // With no targets named every answer is a target, so any duplicate touches the targets.
    if (selection.isEmpty())
        return true;
    for (const SearchRecord &r : group.records)
        if (selection.accepts(r))
            return true;
    return false;
}

} // namespace

int checkFound(const CliOptions &options, const QList<SearchRecord> &targets, const QList<SearchRecord> &answers,
               bool changesCameras)
{
    bool blocking = false;
    // Every duplicate is warned about, including those outside the targets and those in runs
    // refused below.
    for (const DuplicateGroup &g : findDuplicates(answers)) {
        printErr(QStringLiteral("warning: %1").arg(describeDuplicate(g)));
        blocking = blocking || touchesTargets(g, options.targets);
    }
    // The --expect check comes first: with --expect 3 and two targets found, the run fails even
    // when duplicates would also block it.
    if (options.expect > 0 && targets.size() < options.expect) {
        printErr(QStringLiteral("expected at least %1 cameras, the search found %2: nothing was sent")
                     .arg(options.expect)
                     .arg(targets.size()));
        return cliexit::kFailed;
    }
    // Commands that only read never block on duplicates; -1 tells the caller to go on.
    if (blocking && changesCameras && !options.allowDuplicates) {
        printErr(QStringLiteral("cameras that share a serial number or MAC cannot be told apart, and one of them "
                                "may be hidden: nothing was sent (fix them, or give --allow-duplicates)"));
        return cliexit::kFailed;
    }
    return -1;
}
