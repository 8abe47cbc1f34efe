/*
 * listcommands.cpp - search, urls and status: one search round, then a row per camera.
 */
#include "commandruns.h"

#include <cstdio>

#include "appsettings.h"
#include "devicemap.h"
#include "devicetexts.h"
#include "devparams.h"
#include "foundchecks.h"
#include "lxzepl/ZEPLDevice.h"
#include "outcometable.h"
#include "resulttable.h"

namespace {

// Milliseconds that status waits for its connects before reading each camera's state.
constexpr int kConnectWaitMs = 10000;

// Named cameras that did not answer are reported on standard error and fail the run.
bool reportMissing(const CliOptions &options, const QList<SearchRecord> &found)
{
    // Returns true only when the selection reports no missing names.
    const QStringList missing = options.targets.missing(found);
    if (!missing.isEmpty())
        printErr(QStringLiteral("not found: %1").arg(missing.join(QLatin1String(", "))));
    return missing.isEmpty();
}

} // namespace

void printErr(const QString &text)
{
    // Each message carries the program's prefix and a newline, and is flushed at once.
    std::fprintf(stderr, "camtally-cli: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int rowsStatus(bool allOk, int targets, int rows)
{
    // The run succeeds only with allOk and at least one target; "no camera found" is printed only
    // when there are neither targets nor rows, so status, which adds not-found rows, stays silent
    // when named cameras are missing.
    if (targets == 0 && rows == 0)
        printErr(QStringLiteral("no camera found"));
    return allOk && targets > 0 ? cliexit::kOk : cliexit::kFailed;
}

// Every selected answer, also a second camera with a serial number seen already, in
// target order.
static QList<SearchRecord> selectedAnswers(const CliOptions &options, const QList<SearchRecord> &answers)
{
    // Reads session.answers() rather than the round's targets, so the rows show every answering
    // camera the selection accepts.
    QList<SearchRecord> selected;
    for (const SearchRecord &r : answers)
        if (options.targets.isEmpty() || options.targets.accepts(r))
            selected << r;
    options.targets.sort(selected);
    return selected;
}

int runSearch(CliSession &session, const CliOptions &options)
{
    const QList<SearchRecord> targets = session.searchRound(false);
    // Checked with changesCameras false: duplicates only warn, and only --expect can stop the
    // listing.
    const int refused = checkFound(options, targets, session.answers(), false);
    if (refused >= 0)
        return refused;
    // The rows come from the selected answers, while --expect above counted the round's targets.
    const QList<SearchRecord> found = selectedAnswers(options, session.answers());
    ResultTable table({"serial", "address", "mac", "model", "model2", "version", "cloudId", "p2pId", "lamp",
                       "fullNetcom", "ipAdaptive"},
                      {"SERIAL", "ADDRESS", "MAC", "MODEL", "MODEL2", "VERSION", "CLOUD ID", "P2P ID", "LAMP",
                       "FULL NETCOM", "IP ADAPTIVE"});
    for (const SearchRecord &r : found)
        table.addRow({serialOf(r), addressOf(r), textField(r.mac, sizeof r.mac), textField(r.model, sizeof r.model),
                      textField(r.model2, sizeof r.model2), textField(r.software_version, sizeof r.software_version),
                      textField(r.cloud_id, sizeof r.cloud_id), textField(r.p2p_id, sizeof r.p2p_id),
                      lampText(r.lamp_type, r.day_night_switch), enableText(r.qwt_enable), enableText(r.ip_adaptive)});
    table.print(options.format);
    // A named camera missing from the rows fails the run after the table has been printed.
    const bool allFound = reportMissing(options, found);
    return rowsStatus(allFound, found.size(), table.rowCount());
}

int runUrls(CliSession &session, const CliOptions &options)
{
    const QList<SearchRecord> found = session.searchRound(false);
    const int refused = checkFound(options, found, session.answers(), false);
    if (refused >= 0)
        return refused;
    ResultTable table({"serial", "address", "web", "rtsp"}, {"SERIAL", "ADDRESS", "WEB", "RTSP"});
    for (const SearchRecord &r : found) {
        ZEPLDevice device;
        // A local ZEPLDevice is filled from the answer only to build its addresses; it is
        // destroyed at the end of each row.
        device.setUserData(r);
        device.setParam(addressOf(r), r.tcp_port);
        // The addresses carry the login; the password is masked so that it never appears
        // in any output.
        const QString mask = QStringLiteral("********");
        device.setLogin(defaultUserName(), mask);
        // Any base64 form of the mask in the web address is replaced by the plain mask, so that
        // column shows ********; the RTSP addresses are used as returned.
        const QString web = device.getHttpUrl().replace(QString::fromLatin1(mask.toLatin1().toBase64()), mask);
        table.addRow({serialOf(r), addressOf(r), web, device.getRtspUrls().join(QLatin1Char(' '))});
    }
    table.print(options.format);
    const bool allFound = reportMissing(options, found);
    return rowsStatus(allFound, found.size(), table.rowCount());
}

int runStatus(CliSession &session, const CliOptions &options)
{
    const QList<SearchRecord> found = session.searchRound(false);
    const int refused = checkFound(options, found, session.answers(), false);
    if (refused >= 0)
        return refused;
    // All connects are started before the one wait of kConnectWaitMs over the whole list.
    session.connectTargets(found);
    session.waitConnections(found, kConnectWaitMs);
    // Connects that end right after the wait still report their outcome.
    session.pump();
    OutcomeTable table;
    bool allOk = true;
    for (const SearchRecord &r : found) {
        const DevicePtr device = DeviceMap::find(serialOf(r));
        // A camera missing from the device map is reported as idle and counts as a failure.
        const ChannelStatus status = device ? device->getConnectStatus() : ChannelStatus(ChannelIdle);
        allOk = allOk && status == ChannelConnected;
        const QString text = channelStatusText(status);
        // A state without a text is shown as NotConnected.
        table.add({serialOf(r), addressOf(r), text.isEmpty() ? QStringLiteral("NotConnected") : text,
                   session.loginOutcome(serialOf(r), status), QString(), QString()});
    }
    // Not-found rows are added only when cameras were named, and each one fails the run.
    const QStringList missing = options.targets.isEmpty() ? QStringList() : options.targets.missing(found);
    for (const QString &name : missing)
        table.addNotFound(name);
    table.print(options.format);
    return rowsStatus(allOk && missing.isEmpty(), found.size(), table.rowCount());
}
