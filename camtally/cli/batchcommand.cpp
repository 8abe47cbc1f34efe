/*
 * batchcommand.cpp - the commands that act on every target through the device worker:
 * search and connect the targets, run the plan, print one outcome row per target.
 */
#include "commandruns.h"

#include <cstdio>

#include "batchrunner.h"
#include "dryrun.h"
#include "foundchecks.h"
#include "ipccommand.h"
#include "outcometable.h"

namespace {

constexpr int kConnectWaitMs = 10000;
constexpr int kUpgradeLimitMs = 20 * 60 * 1000;
constexpr int kImportLimitMs = 10 * 60 * 1000;

int defaultLimitMs(const BatchPlan &plan, int targets)
{
    if (plan.command() == CmdUpgrade)
        return kUpgradeLimitMs;
    if (plan.command() == CmdImportFile)
        return kImportLimitMs;
    // The worker serves commands one at a time; each may wait 5 s for an answer.
    return 15000 + 6000 * targets * plan.commandsPerTarget();
}

} // namespace

namespace {

// What runs before anything is sent: the search, its checks, and the checks of the plan
// against the targets. -1 to go on, else the exit status.
int checkBeforeSending(CliSession &session, const CliOptions &options, const BatchPlan &plan,
                       const QList<SearchRecord> &targets)
{
    const int found = checkFound(options, targets, session.answers(), true);
    if (found >= 0)
        return found;
    QString error;
    if (!plan.checkTargets(targets, &error)) {
        printErr(error + QStringLiteral(": nothing was sent"));
        return cliexit::kUsage;
    }
    for (const QString &warning : plan.warningsFor(targets, session.answers()))
        printErr(QStringLiteral("warning: ") + warning);
    if (plan.command() == CmdFactoryTestMode)
        printErr(QStringLiteral("note: factory-test-mode reaches every camera on the segment"));
    return -1;
}

} // namespace

int runBatch(CliSession &session, const CliOptions &options, const BatchPlan &plan)
{
    const QList<SearchRecord> targets = session.searchRound(false);
    const int refused = checkBeforeSending(session, options, plan, targets);
    if (refused >= 0)
        return refused;
    const QStringList missing = options.targets.missing(targets);
    if (options.dryRun) {
        printDryRun(plan.commandsFor(targets), options);
        if (!missing.isEmpty())
            printErr(QStringLiteral("not found: %1").arg(missing.join(QLatin1String(", "))));
        return rowsStatus(missing.isEmpty(), targets.size(), targets.size());
    }
    session.connectTargets(targets);
    session.waitConnections(targets, kConnectWaitMs);
    BatchRunner runner(session, plan);
    // Progress goes to standard error in every format, so that standard output holds only
    // the rows.
    runner.setProgress([](const QString &serial, const QString &address, const QString &text) {
        std::fprintf(stderr, "%s %s %s\n", serial.toUtf8().constData(), address.toUtf8().constData(),
                     text.toUtf8().constData());
        std::fflush(stderr);
    });
    const int limitMs = options.timeoutS > 0 ? options.timeoutS * 1000 : defaultLimitMs(plan, targets.size());
    OutcomeTable table(plan.command() == CmdUpgrade);
    bool allOk = true;
    for (const BatchOutcome &o : runner.run(plan.commandsFor(targets), limitMs)) {
        table.add({o.serial, o.address, o.text, o.outcome, o.detail, o.version});
        allOk = allOk && o.ok();
    }
    for (const QString &name : missing)
        table.addNotFound(name);
    table.print(options.format);
    return rowsStatus(allOk && missing.isEmpty(), targets.size(), table.rowCount());
}
