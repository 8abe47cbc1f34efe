/*
 * main.cpp - camtally-cli: the batch engine of camtally without a window, for production
 * lines and scripts. One command per run: search, act on the selected cameras, print one
 * line per camera, exit 0 (all good), 1 (a camera failed or did not answer) or 2 (usage).
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "appsettings.h"
#include "batchplan.h"
#include "batchrunner.h"
#include "clicommands.h"
#include "clioptions.h"
#include "clisession.h"
#include "defaultparams.h"
#include "devicemap.h"
#include "devicetexts.h"
#include "devparams.h"
#include "ipv4.h"
#include "log.h"
#include "lxzepl/ZEPLDevice.h"
#include "recordcommand.h"
#include "resulttable.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kConnectWaitMs = 10000;

void quietZeplLog(const char *, size_t, void *) {}
void quietQtLog(QtMsgType, const QMessageLogContext &, const QString &) {}

void printErr(const QString &text)
{
    std::fprintf(stderr, "camtally-cli: %s\n", text.toLocal8Bit().constData());
}

int usageError(const QString &text, const CliOptions &options)
{
    printErr(text);
    std::fprintf(stderr, "Try 'camtally-cli %s--help'.\n",
                 options.command ? (QString::fromLatin1(options.command->name) + QLatin1Char(' ')).toLocal8Bit().constData() : "");
    return kExitUsage;
}

ResultTable resultTable()
{
    return ResultTable({"serial", "address", "result", "detail"}, {"SERIAL", "ADDRESS", "RESULT", "DETAIL"});
}

// Named cameras that did not answer are reported on standard error and fail the run.
bool reportMissing(const CliOptions &options, const QList<SearchRecord> &found)
{
    const QStringList missing = options.targets.missing(found);
    if (!missing.isEmpty())
        printErr(QStringLiteral("not found: %1").arg(missing.join(QLatin1String(", "))));
    return missing.isEmpty();
}

// Named cameras that did not answer get a result line of their own and fail the run.
bool addMissing(ResultTable &table, const CliOptions &options, const QList<SearchRecord> &found)
{
    const QStringList missing = options.targets.missing(found);
    for (const QString &name : missing)
        table.addRow({isIPv4(name) ? QStringLiteral("-") : name, isIPv4(name) ? name : QStringLiteral("-"),
                      QStringLiteral("NotFound")});
    return missing.isEmpty();
}

int finish(const ResultTable &table, const CliOptions &options, bool allOk, int targets)
{
    table.print(options.format);
    if (targets == 0 && table.rowCount() == 0)
        printErr(QStringLiteral("no camera found"));
    return allOk && targets > 0 ? kExitOk : kExitFailed;
}

int runSearch(CliSession &session, const CliOptions &options)
{
    const QList<SearchRecord> found = session.searchRound(false);
    ResultTable table({"serial", "address", "mac", "model", "model2", "version", "cloudId", "p2pId", "lamp",
                       "fullNetcom", "ipAdaptive"},
                      {"SERIAL", "ADDRESS", "MAC", "MODEL", "MODEL2", "VERSION", "CLOUD ID", "P2P ID", "LAMP",
                       "FULL NETCOM", "IP ADAPTIVE"});
    for (const SearchRecord &r : found)
        table.addRow({serialOf(r), addressOf(r), textField(r.mac, sizeof r.mac), textField(r.model, sizeof r.model),
                      textField(r.model2, sizeof r.model2), textField(r.software_version, sizeof r.software_version),
                      textField(r.cloud_id, sizeof r.cloud_id), textField(r.p2p_id, sizeof r.p2p_id),
                      lampText(r.lamp_type, r.day_night_switch), enableText(r.qwt_enable), enableText(r.ip_adaptive)});
    const bool allFound = reportMissing(options, found);
    return finish(table, options, allFound, found.size());
}

int runUrls(CliSession &session, const CliOptions &options)
{
    const QList<SearchRecord> found = session.searchRound(false);
    ResultTable table({"serial", "address", "web", "rtsp"}, {"SERIAL", "ADDRESS", "WEB", "RTSP"});
    for (const SearchRecord &r : found) {
        ZEPLDevice device;
        device.setUserData(r);
        device.setParam(addressOf(r), r.tcp_port);
        // The addresses carry the login; the password is masked so that it never appears
        // in any output.
        device.userName() = defaultUserName();
        const QString mask = QStringLiteral("********");
        device.password() = mask;
        const QString web = device.getHttpUrl().replace(QString::fromLatin1(mask.toLatin1().toBase64()), mask);
        table.addRow({serialOf(r), addressOf(r), web, device.getRtspUrls().join(QLatin1Char(' '))});
    }
    const bool allFound = reportMissing(options, found);
    return finish(table, options, allFound, found.size());
}

int runStatus(CliSession &session, const CliOptions &options)
{
    const QList<SearchRecord> found = session.searchRound(true);
    session.waitConnections(found, kConnectWaitMs);
    ResultTable table = resultTable();
    bool allOk = true;
    for (const SearchRecord &r : found) {
        const DevicePtr device = DeviceMap::find(serialOf(r));
        const ChannelStatus status = device ? device->getConnectStatus() : ChannelStatus(ChannelIdle);
        allOk = allOk && status == 1;
        const QString text = channelStatusText(status);
        table.addRow({serialOf(r), addressOf(r), text.isEmpty() ? QStringLiteral("NotConnected") : text});
    }
    allOk = (options.targets.isEmpty() || addMissing(table, options, found)) && allOk;
    return finish(table, options, allOk, found.size());
}

int defaultTimeoutMs(const BatchPlan &plan, int targets)
{
    if (plan.isTransfer())
        return 900000;
    // The worker serves commands one at a time; each may wait 5 s for an answer.
    return 15000 + 6000 * targets;
}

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
    const int timeoutMs = options.timeoutS > 0 ? options.timeoutS * 1000 : defaultTimeoutMs(plan, targets.size());
    ResultTable table = resultTable();
    bool allOk = true;
    for (const BatchOutcome &o : runner.run(plan.commandsFor(targets), timeoutMs)) {
        table.addRow({o.serial, o.address, o.text, o.detail});
        allOk = allOk && o.ok();
    }
    allOk = addMissing(table, options, targets) && allOk;
    return finish(table, options, allOk, targets.size());
}

int runRecord(CliSession &session, const CliOptions &options, int seconds, StreamChannel channel)
{
    const QList<SearchRecord> targets = session.searchRound(true);
    if (targets.size() != 1) {
        printErr(QStringLiteral("record needs exactly one camera, the targets selected %1").arg(targets.size()));
        return targets.isEmpty() ? kExitFailed : kExitUsage;
    }
    session.waitConnections(targets, kConnectWaitMs);
    const DevicePtr device = DeviceMap::find(serialOf(targets[0]));
    const RecordOutcome outcome = device ? recordStream(device, channel, seconds, options.value("--out"))
                                         : RecordOutcome{false, QStringLiteral("NotInDeviceMap"), 0, 0};
    ResultTable table = resultTable();
    table.addRow({serialOf(targets[0]), addressOf(targets[0]), outcome.text});
    return finish(table, options, outcome.ok, 1);
}

// Checks what record needs before the network is touched.
bool prepareRecord(const CliOptions &options, int *seconds, StreamChannel *channel, QString *error)
{
    if (!options.values.contains(QStringLiteral("--seconds")) || options.value("--out").isEmpty()) {
        *error = QStringLiteral("record needs --seconds N and --out FILE.mp4");
        return false;
    }
    if (!parseBoundedInt(QStringLiteral("--seconds"), options.value("--seconds"), 1, 3600, seconds, error))
        return false;
    const QString stream = options.values.value(QStringLiteral("--stream"), QStringLiteral("main"));
    if (stream != QLatin1String("main") && stream != QLatin1String("sub")) {
        *error = QStringLiteral("--stream takes main or sub, not '%1'").arg(stream);
        return false;
    }
    *channel = stream == QLatin1String("sub") ? SubStream : MainStream;
    const QFileInfo dir(QFileInfo(options.value("--out")).absolutePath());
    if (!dir.isDir() || !dir.isWritable()) {
        *error = QStringLiteral("cannot write into '%1'").arg(dir.filePath());
        return false;
    }
    return true;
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
        return kExitOk;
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
    int seconds = 0;
    StreamChannel channel = MainStream;
    if ((batch && !plan.prepare(options, &error)) ||
        (name == QLatin1String("record") && !prepareRecord(options, &seconds, &channel, &error)))
        return usageError(error, options);

    CliSession session(options);
    if (!session.start(&error)) {
        printErr(error);
        return kExitFailed;
    }
    int status = kExitFailed;
    if (name == QLatin1String("search"))
        status = runSearch(session, options);
    else if (name == QLatin1String("urls"))
        status = runUrls(session, options);
    else if (name == QLatin1String("status"))
        status = runStatus(session, options);
    else if (name == QLatin1String("record"))
        status = runRecord(session, options, seconds, channel);
    else
        status = runBatch(session, options, plan);
    session.stop();
    return status;
}
