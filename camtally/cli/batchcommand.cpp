/*
 * batchcommand.cpp - the commands that act on every target through the device worker:
 * search and connect the targets, run the plan, print one outcome row per target.
 */
#include "commandruns.h"

#include <cstdio>

#include "batchrunner.h"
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

int runBatch(CliSession &session, const CliOptions &options, const BatchPlan &plan)
{
    const QList<SearchRecord> targets = session.searchRound(true);
    session.waitConnections(targets, kConnectWaitMs);
    BatchRunner runner(session, plan);
    FILE *progressOut = options.format == OutputFormat::Table ? stdout : stderr;
    runner.setProgress([progressOut](const QString &serial, const QString &address, const QString &text) {
        std::fprintf(progressOut, "%s %s %s\n", serial.toUtf8().constData(), address.toUtf8().constData(),
                     text.toUtf8().constData());
        std::fflush(progressOut);
    });
    const int limitMs = options.timeoutS > 0 ? options.timeoutS * 1000 : defaultLimitMs(plan, targets.size());
    OutcomeTable table(plan.command() == CmdUpgrade);
    bool allOk = true;
    for (const BatchOutcome &o : runner.run(plan.commandsFor(targets), limitMs)) {
        table.add({o.serial, o.address, o.text, o.outcome, o.detail, o.version});
        allOk = allOk && o.ok();
    }
    const QStringList missing = options.targets.missing(targets);
    for (const QString &name : missing)
        table.addNotFound(name);
    table.print(options.format);
    return rowsStatus(allOk && missing.isEmpty(), targets.size(), table.rowCount());
}
