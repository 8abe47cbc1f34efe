/*
 * batchrunner.cpp - running one batch command over the targets and collecting one end per
 * target.
 */
#include "batchrunner.h"

#include <QVariant>
#include <algorithm>
#include <cstdio>

#include "devicemap.h"
#include "devicetexts.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"

namespace {

// After a stop, how long a camera that is not burning may take to end the orderly way (its
// current request's answer wait, the upload abandon, the follow-up reboot) before its row
// is written without its end.
constexpr qint64 kDrainGraceMs = 60000;
// Beyond the burn stall limit, how long a burning camera may stay without any step before
// its row is written without its end (the library gives up such a burn itself).
constexpr qint64 kBurnGraceMs = 30000;
// A reconnect reports its end when the login has started; the login itself ends within the
// connect time-out, and this allows for it.
constexpr qint64 kLoginEndMs = kConnectTimeoutMs + 5000;

ChannelStatus connectStatusOf(const QString &key)
{
    const DevicePtr device = DeviceMap::find(key);
    return device ? device->getConnectStatus() : ChannelStatus(ChannelIdle);
}

QString connectionText(ChannelStatus status)
{
    const QString text = channelStatusText(status);
    return text.isEmpty() ? QStringLiteral("NotConnected") : text;
}

// A transfer that ended well is followed by a reboot or reset, after which the camera is
// expected back.
bool expectsReturn(const CmdOutcome &outcome)
{
    return outcome.ok() && !outcome.followUp.endsWith(QLatin1String("failed"));
}

} // namespace

BatchRunner::BatchRunner(CliSession &session, const BatchPlan &plan, QObject *parent)
    : QObject(parent), session_(session), plan_(plan), returns_(session.options().windowMs)
{
    connect(IPCEvent::instance(), &IPCEvent::sig_cmdResult, this, &BatchRunner::onResult);
    connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, this, &BatchRunner::onFinished);
    connect(IPCEvent::instance(), &IPCEvent::sig_cmdProgress, this, &BatchRunner::onProgress);
    session_.setStopNotice([this]() { return waitingText(); });
}

BatchRunner::~BatchRunner() { session_.setStopNotice(nullptr); }

std::vector<BatchOutcome> BatchRunner::run(const std::vector<PlannedCommand> &commands, int limitMs)
{
    outcomes_.clear();
    index_.clear();
    transfers_.clear();
    loginsUnderWay_.clear();
    for (const PlannedCommand &c : commands) {
        index_.insert(c.serial, static_cast<int>(outcomes_.size()));
        BatchOutcome o;
        o.serial = c.serial;
        o.address = c.address;
        o.detail = c.detail;
        o.command = c.command;
        outcomes_.push_back(o);
        if (plan_.isTransfer())
            transfers_.insert(c.serial, TransferProgress(c.command, plan_.importKinds()));
    }
    clock_.start();
    send(commands);
    waitForEnds(limitMs);
    settleRows();
    return outcomes_;
}

void BatchRunner::send(const std::vector<PlannedCommand> &commands)
{
    // Stopped before anything went out: nothing is sent, every target says so.
    if (session_.stopping()) {
        for (BatchOutcome &o : outcomes_)
            finishTarget(o, 0, CmdOutcome::of(CmdOutcome::Aborted));
        return;
    }
    for (const PlannedCommand &c : commands)
        Q_EMIT IPCEvent::instance()->sig_sendCommand(c.command, QVariant(c.serial), c.var2, c.var3);
}

void BatchRunner::waitForEnds(int limitMs)
{
    for (;;) {
        const qint64 now = clock_.elapsed();
        if (!stopped_ && session_.stopping()) {
            stopped_ = true;
            stopKind_ = CmdOutcome::Aborted;
            stoppedAtMs_ = now;
        }
        if (!stopped_ && now >= limitMs && !allFinished())
            stopOnLimit();
        returns_.poll(now);
        settleLogins(now);
        const bool ended = allFinished() || (stopped_ && drainOver(now));
        if (ended && returnsSettled(now, limitMs))
            return;
        session_.pump();
    }
}

void BatchRunner::stopOnLimit()
{
    stopped_ = true;
    stopKind_ = CmdOutcome::Timeout;
    stoppedAtMs_ = clock_.elapsed();
    IPCWorker::instance()->stopAll(CmdOutcome::Timeout);
    const QString waitingFor = waitingText();
    std::fprintf(stderr, "camtally-cli: time limit reached: stopping; waiting for %s\n",
                 (waitingFor.isEmpty() ? QStringLiteral("the running commands to end") : waitingFor)
                     .toLocal8Bit()
                     .constData());
    std::fflush(stderr);
}

bool BatchRunner::allFinished() const
{
    return std::all_of(outcomes_.begin(), outcomes_.end(), [](const BatchOutcome &o) { return o.finished; });
}

bool BatchRunner::drainOver(qint64 nowMs) const
{
    const qint64 burnLimitMs = static_cast<qint64>(session_.options().burnStallS) * 1000 + kBurnGraceMs;
    for (const BatchOutcome &o : outcomes_) {
        if (o.finished)
            continue;
        const auto t = transfers_.constFind(o.serial);
        if (t != transfers_.constEnd() && t->burning()) {
            if (nowMs - std::max(t->lastMoveMs(), stoppedAtMs_) < burnLimitMs)
                return false;
        } else if (nowMs - stoppedAtMs_ < kDrainGraceMs) {
            return false;
        }
    }
    return true;
}

// Upgraded cameras are looked for until they are back, or (after the limit) until each had
// one whole round; a stop signal ends the looking at once.
bool BatchRunner::returnsSettled(qint64 nowMs, int limitMs) const
{
    return !returns_.waiting() || session_.stopping() || (nowMs >= limitMs && returns_.eachLookedFor());
}

int BatchRunner::burningCount() const
{
    int n = 0;
    for (const BatchOutcome &o : outcomes_) {
        const auto t = transfers_.constFind(o.serial);
        n += !o.finished && t != transfers_.constEnd() && t->burning();
    }
    return n;
}

QString BatchRunner::waitingText() const
{
    const int burning = burningCount();
    if (burning == 0)
        return QString();
    return burning == 1 ? QStringLiteral("1 camera burning firmware")
                        : QStringLiteral("%1 cameras burning firmware").arg(burning);
}

void BatchRunner::onResult(const QString &key, const QString &text)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return;
    BatchOutcome &o = outcomes_[static_cast<size_t>(it.value())];
    if (!o.finished)
        o.text = text;
}

void BatchRunner::onProgress(const QString &key, int command, int step, int percent)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd() || command != plan_.command() || !transfers_.contains(key))
        return;
    const BatchOutcome &o = outcomes_[static_cast<size_t>(it.value())];
    if (o.finished)
        return;
    const QString text = transfers_[key].note(step, percent, clock_.elapsed());
    if (!text.isEmpty() && progress_)
        progress_(o.serial, o.address, text);
}

void BatchRunner::onFinished(int command, const QString &key, int ret, const CmdOutcome &outcome)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return;
    BatchOutcome &o = outcomes_[static_cast<size_t>(it.value())];
    if (o.finished || command != o.command)
        return;
    // A login's credentials are stored even when the camera had no connection to switch
    // over, so its reconnect still tells whether the new login works.
    const int followUp = plan_.followUpCommand();
    const bool worthFollowing = outcome.ok() || outcome.kind == CmdOutcome::NotConnected;
    if (command == plan_.command() && followUp >= 0 && worthFollowing && !session_.stopping()) {
        o.command = followUp;
        Q_EMIT IPCEvent::instance()->sig_sendCommand(followUp, QVariant(key), QVariant(), QVariant());
        return;
    }
    if (command == CmdReconnect && outcome.ok()) {
        loginsUnderWay_.insert(key, clock_.elapsed() + kLoginEndMs);
        return;
    }
    finishTarget(o, ret, outcome);
}

// A login ends when its connection status settles, when its time is up, or at once when the
// run is being stopped.
void BatchRunner::settleLogins(qint64 nowMs)
{
    for (auto it = loginsUnderWay_.begin(); it != loginsUnderWay_.end();) {
        const ChannelStatus status = connectStatusOf(it.key());
        if (!CliSession::connectSettled(status) && nowMs < it.value() && !session_.stopping()) {
            ++it;
            continue;
        }
        BatchOutcome &o = outcomes_[static_cast<size_t>(index_.value(it.key()))];
        finishTarget(o, 0, session_.loginOutcome(it.key(), status));
        it = loginsUnderWay_.erase(it);
    }
}

void BatchRunner::finishTarget(BatchOutcome &o, int ret, const CmdOutcome &outcome)
{
    o.finished = true;
    o.ret = ret;
    o.outcome = outcome;
    if (o.command == CmdReconnect)
        o.text = connectionText(connectStatusOf(o.serial));
    if (o.command == CmdUpgrade && expectsReturn(outcome))
        returns_.expect(o.serial, clock_.elapsed());
}

void BatchRunner::settleRows()
{
    for (BatchOutcome &o : outcomes_) {
        if (!o.finished) {
            o.text = o.text.isEmpty() ? QStringLiteral("NoAnswer") : o.text + QStringLiteral(" (NoAnswer)");
            o.outcome = CmdOutcome::of(stopped_ ? stopKind_ : CmdOutcome::Timeout);
            continue;
        }
        if (o.outcome.kind == CmdOutcome::NotInDeviceMap)
            o.text = QStringLiteral("NotInDeviceMap");
        else if (o.command != CmdReconnect && (!plan_.hasResultText() || o.text.isEmpty()))
            o.text = o.outcome.ok() ? QStringLiteral("Done") : o.outcome.kindName();
        if (!returns_.isExpected(o.serial))
            continue;
        if (returns_.isBack(o.serial)) {
            o.version = returns_.version(o.serial);
        } else if (session_.stopping()) {
            o.detail = QStringLiteral("return not awaited");
        } else {
            CmdOutcome notBack = CmdOutcome::of(CmdOutcome::NotBack, 0, o.outcome.step);
            notBack.followUp = o.outcome.followUp;
            o.outcome = notBack;
        }
    }
}
