/*
 * clisession.cpp - start, search round, waits and stop of the command line's engine.
 */
#include "clisession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QVariant>
#include <cstdio>

#include "appsettings.h"
#include "devicemap.h"
#include "devparams.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/ZEPLSdk.h"
#include "searchupkeep.h"
#include "stopsignals.h"

namespace {

// Beyond the burn stall limit, how long a transfer may still take to wind down (the
// follow-up reboot, the library's own answer waits) before the SDK is given up on.
constexpr int kTransferWindDownMs = 60000;

} // namespace

// The worker host's wait callback pumps this session's event loop with returnOnStop false, so its
// waits run until done or timeout even after Ctrl-C.
CliSession::CliSession(const CliOptions &options, QObject *parent)
    : QObject(parent), options_(options),
      host_([this](const std::function<bool()> &done, int timeoutMs) { return waitUntil(done, timeoutMs, false); })
{
}

// started_ is set before the first search attempt, so a start() whose search failed is still
// stopped here.
CliSession::~CliSession()
{
    if (started_)
        stop();
}

// The environment override, default login and stall limit are set before host_.start(), so the
// library and worker already see them when they start.
bool CliSession::start(QString *error)
{
    registerCmdOutcomeType();
    // The adapter layer reads the override when the LAN service starts.
    if (!options_.interfaces.isEmpty())
        qputenv("ZEPL_LAN_INTERFACES", options_.interfaces.toLocal8Bit());
    defaultUserName() = options_.user;
    if (options_.passwordGiven)
        defaultPassword() = options_.password;
    ZEPLDevice::setBurnStallLimitMs(options_.burnStallS * 1000);
    // Keyed by the command's key, so a later connect or reconnect outcome of the same camera
    // replaces the earlier one.
    connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, this,
            [this](int command, const QString &key, int, const CmdOutcome &outcome) {
                if (command == CmdConnect || command == CmdReconnect)
                    connectOutcomes_.insert(key, outcome);
            });
    if (!host_.start()) {
        *error = QStringLiteral("the camera library did not start");
        return false;
    }
    started_ = true;
    // An interface that is still coming up (or none at all) makes the search fail; give it
    // a few seconds before giving up.
    for (int tries = 0; tries < 60 && !stopSignal(); ++tries) {
        if (ZEPLSdk::lanSearchOnce() == LXt_Success)
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("no network interface to search on");
    return false;
}

// Each round opens a window of windowMs and waits up to 5 s beyond it (8 s with the default 3000
// ms). The filter keeps the first selected record per serial; its return, connect, decides whether
// the upkeep goes on to connect that record.
QList<SearchRecord> CliSession::searchRound(bool connect)
{
    QList<SearchRecord> found;
    QSet<QString> foundSerials;
    QSet<QString> answerKeys;
    answers_.clear();
    SearchUpkeep upkeep;
    const TargetSelection selection = options_.targets;
    // An empty selection accepts every camera.
    const bool everything = selection.isEmpty();
    upkeep.setRecordFilter([&](const SearchRecord &record) {
        if (!everything && !selection.accepts(record))
            return false;
        if (!foundSerials.contains(serialOf(record))) {
            foundSerials.insert(serialOf(record));
            found << record;
        }
        return connect;
    });
    bool processed = false;
    QObject::connect(&upkeep, &SearchUpkeep::roundProcessed, this, [&processed]() { processed = true; });
    for (int round = 0; round < options_.rounds && !stopping(); ++round) {
        processed = false;
        upkeep.startRound(options_.windowMs);
        waitUntil([&processed]() { return processed; }, options_.windowMs + 5000);
        // Stopped early: the answers so far still name the targets the rows are printed for.
        if (!processed && stopping())
            upkeep.processResults();
        // The answers gather across all rounds, deduplicated on serial, MAC and address together,
        // so one camera answering from two addresses appears twice.
        for (const SearchRecord &r : ZEPLSdk::getSearchAnswers()) {
            const QString key = serialOf(r) + QLatin1Char(' ') + textField(r.mac, sizeof r.mac) + QLatin1Char(' ') +
                                addressOf(r);
            if (!answerKeys.contains(key)) {
                answerKeys.insert(key);
                answers_ << r;
            }
        }
    }
    selection.sort(found);
    return found;
}

// A fresh upkeep processes the given records, the connecting step that the filter declined in a
// search made without connect.
void CliSession::connectTargets(const QList<SearchRecord> &targets)
{
    SearchUpkeep upkeep;
    upkeep.processResults(targets);
}

void CliSession::waitConnections(const QList<SearchRecord> &targets, int timeoutMs)
{
    // A target missing from the device map does not hold the wait. The default returnOnStop also
    // lets a stop signal end it early.
    waitUntil(
        [&targets]() {
            for (const SearchRecord &r : targets) {
                const DevicePtr device = DeviceMap::find(serialOf(r));
                if (device && !connectSettled(device->getConnectStatus()))
                    return false;
            }
            return true;
        },
        timeoutMs);
}

// done is tested before the clock, so a condition already met returns true even with a zero
// timeout. On timeout or stop, done is evaluated once more.
bool CliSession::waitUntil(const std::function<bool()> &done, int timeoutMs, bool returnOnStop)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeoutMs || (returnOnStop && stopping()))
            return done();
        pump();
    }
    return true;
}

void CliSession::pump()
{
    // At most 20 ms of events, then a 10 ms sleep so an idle loop does not spin, then the stop
    // check.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
    noticeStop();
}

void CliSession::noticeStop()
{
    const int signal = stopSignal();
    // Only the first signal acts: later calls return at once because stopNoted_ is already set.
    if (signal == 0 || stopNoted_ != 0)
        return;
    stopNoted_ = signal;
    if (started_)
        IPCWorker::instance()->stopAll(CmdOutcome::Aborted);
    const QString waitingFor = stopNotice_ ? stopNotice_() : QString();
    std::fprintf(stderr, "camtally-cli: stopping: waiting for %s; press Ctrl-C again to quit at once\n",
                 (waitingFor.isEmpty() ? QStringLiteral("the running commands to end") : waitingFor)
                     .toLocal8Bit()
                     .constData());
    std::fflush(stderr);
}

bool CliSession::connectSettled(ChannelStatus status)
{
    // Connected, every status from ChannelNoService through ChannelLost, and the two explicit
    // failures count as final; any other status means the connect is still under way.
    return status == ChannelConnected || (status >= ChannelNoService && status <= ChannelLost) ||
           status == ChannelConnectFailed || status == ChannelUnsupported;
}

CmdOutcome CliSession::loginOutcome(const QString &key, ChannelStatus status) const
{
    CmdOutcome command;
    // A failed connect command takes precedence over the channel status; one that reported ok
    // falls through to the status.
    if (connectOutcome(key, &command) && !command.ok())
        return command;
    if (!connectSettled(status))
        return CmdOutcome::of(stopping() ? CmdOutcome::Aborted : CmdOutcome::Timeout);
    return CmdOutcome::fromConnectStatus(status);
}

bool CliSession::connectOutcome(const QString &key, CmdOutcome *outcome) const
{
    const auto it = connectOutcomes_.constFind(key);
    if (it == connectOutcomes_.constEnd())
        return false;
    *outcome = it.value();
    return true;
}

bool CliSession::stop()
{
    if (!started_)
        return true;
    // Cleared before the host stops, so the destructor does not stop a second time. Transfers get
    // the stall limit plus a minute: with the default 300 s, 360000 ms.
    started_ = false;
    WorkerHost::Limits limits;
    limits.transfersMs = options_.burnStallS * 1000 + kTransferWindDownMs;
    if (host_.stop(limits))
        return true;
    // An empty list means the worker itself, not a transfer, failed to end.
    const QStringList &running = host_.transfersLeft();
    std::fprintf(stderr, "camtally-cli: still running at exit: %s\n",
                 (running.isEmpty() ? QStringLiteral("the device worker") : running.join(QLatin1String(", ")))
                     .toLocal8Bit()
                     .constData());
    return false;
}
