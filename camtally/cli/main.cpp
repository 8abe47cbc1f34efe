/*
 * main.cpp - camtally-cli: the batch engine of camtally without a window, for production
 * lines and scripts. One command per run: search, act on the selected cameras, print one
 * line per camera, exit 0 (all good), 1 (a camera failed or did not answer), 2 (usage),
 * or 128 + the signal after Ctrl-C or SIGTERM.
 */
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

#include "clicommands.h"
#include "clioptions.h"
#include "clisession.h"
#include "commandruns.h"
#include "defaultparams.h"
#include "devparams.h"
#include "lxzepl/ZEPLSdk.h"
#include "stopsignals.h"
#include "textinput.h"

namespace {

void quietQtLog(QtMsgType, const QMessageLogContext &, const QString &) {}

int usageError(const QString &text, const CliOptions &options)
{
    printErr(text);
    std::fprintf(stderr, "Try 'camtally-cli %s--help'.\n",
                 options.command ? (QString::fromLatin1(options.command->name) + QLatin1Char(' ')).toLocal8Bit().constData() : "");
    return cliexit::kUsage;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CliOptions options;
    QString error;
    QStringList args;
    if (!decodeArguments(argc, argv, &args, &error) || !parseCliOptions(args, &options, &error))
        return usageError(error, options);
    if (options.help) {
        const QString text = options.command ? commandHelp(*options.command) : generalHelp();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return cliexit::kOk;
    }
    if (!options.verbose) {
        ZEPLSdk::setLibraryLogQuiet(true);
        qInstallMessageHandler(&quietQtLog);
    }
    registerDevParaTypes();
    initDefaultParams(defaultParams());
    const std::unique_ptr<CommandRun> command = options.command->runner();
    if (!resolvePasswords(&options, &error) || !command->prepare(options, &error))
        return usageError(error, options);

    installStopSignals();
    CliSession session(options);
    int status = cliexit::kFailed;
    if (session.start(&error))
        status = command->run(session, options);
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
