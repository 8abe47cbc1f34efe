/*
 * main.cpp - camtally-cli: the batch engine of camtally without a window, for production
 * lines and scripts. One command per run: search, act on the selected cameras, print one
 * line per camera, exit 0 (all good), 1 (a camera failed or did not answer), 2 (usage),
 * or 128 + the signal after Ctrl-C or SIGTERM.
 */
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

#include "batchplan.h"
#include "clicommands.h"
#include "clioptions.h"
#include "clisession.h"
#include "commandruns.h"
#include "defaultparams.h"
#include "devparams.h"
#include "log.h"
#include "stopsignals.h"

namespace {

void quietZeplLog(const char *, size_t, void *) {}
void quietQtLog(QtMsgType, const QMessageLogContext &, const QString &) {}

int usageError(const QString &text, const CliOptions &options)
{
    printErr(text);
    std::fprintf(stderr, "Try 'camtally-cli %s--help'.\n",
                 options.command ? (QString::fromLatin1(options.command->name) + QLatin1Char(' ')).toLocal8Bit().constData() : "");
    return cliexit::kUsage;
}

int runCommand(CliSession &session, const CliOptions &options, const BatchPlan &plan, const RecordRequest &record)
{
    const QString name = QString::fromLatin1(options.command->name);
    if (name == QLatin1String("search"))
        return runSearch(session, options);
    if (name == QLatin1String("urls"))
        return runUrls(session, options);
    if (name == QLatin1String("status"))
        return runStatus(session, options);
    if (name == QLatin1String("record"))
        return runRecord(session, options, record);
    return runBatch(session, options, plan);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CliOptions options;
    QString error;
    if (!parseCliOptions(app.arguments().mid(1), &options, &error))
        return usageError(error, options);
    if (options.help) {
        const QString text = options.command ? commandHelp(*options.command) : generalHelp();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return cliexit::kOk;
    }
    if (!options.verbose) {
        zepl_log_set_sink(&quietZeplLog, nullptr);
        qInstallMessageHandler(&quietQtLog);
    }
    registerDevParaTypes();
    initDefaultParams(defaultParams());
    const QString name = QString::fromLatin1(options.command->name);
    const bool batch = options.command->needsTargets && name != QLatin1String("record");
    BatchPlan plan;
    RecordRequest record;
    if ((batch && !plan.prepare(options, &error)) ||
        (name == QLatin1String("record") && !prepareRecord(options, &record, &error)))
        return usageError(error, options);

    installStopSignals();
    CliSession session(options);
    int status = cliexit::kFailed;
    if (session.start(&error))
        status = runCommand(session, options, plan, record);
    else if (stopSignal() == 0)
        printErr(error);
    const bool released = session.stop();
    // A signal during the final stop counts as well: the run did not end on its own.
    if (stopSignal() != 0)
        status = signalExitStatus(stopSignal());
    if (!released) {
        // A transfer thread is still inside the camera library: it must be neither released
        // under that thread nor have its objects destroyed, so the process ends here.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    return status;
}
