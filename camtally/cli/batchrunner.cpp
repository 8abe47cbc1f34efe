/*
 * batchrunner.cpp - running one batch command over the targets and collecting results.
 */
#include "batchrunner.h"

#include <QRegularExpression>

#include "ipcevent.h"

namespace {

// Percentage steps are shown at most every this many percent (and always at 100).
constexpr int kPercentStride = 25;

QString ownText(int ret)
{
    return ret == 0 ? QStringLiteral("Done") : QStringLiteral("Failed (error %1)").arg(ret);
}

} // namespace

int stepPercent(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("(\\d+)%"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

BatchRunner::BatchRunner(CliSession &session, const BatchPlan &plan, QObject *parent)
    : QObject(parent), session_(session), plan_(plan)
{
    connect(IPCEvent::instance(), &IPCEvent::sig_cmdResult, this, &BatchRunner::onResult);
    connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, this, &BatchRunner::onFinished);
}

std::vector<BatchOutcome> BatchRunner::run(const std::vector<PlannedCommand> &commands, int timeoutMs)
{
    outcomes_.clear();
    index_.clear();
    for (const PlannedCommand &c : commands) {
        index_.insert(c.serial, static_cast<int>(outcomes_.size()));
        BatchOutcome o;
        o.serial = c.serial;
        o.address = c.address;
        o.detail = c.detail;
        outcomes_.push_back(o);
    }
    for (const PlannedCommand &c : commands)
        Q_EMIT IPCEvent::instance()->sig_sendCommand(c.command, QVariant(c.serial), c.var2, c.var3);
    session_.waitUntil(
        [this]() {
            for (const BatchOutcome &o : outcomes_)
                if (!o.finished)
                    return false;
            return true;
        },
        timeoutMs);
    for (BatchOutcome &o : outcomes_) {
        if (!o.finished)
            o.text = o.text.isEmpty() ? QStringLiteral("NoAnswer") : o.text + QStringLiteral(" (NoAnswer)");
        else if (o.ret == -1)
            o.text = QStringLiteral("NotInDeviceMap");
        else if (!plan_.hasResultText() || o.text.isEmpty())
            o.text = ownText(o.ret);
    }
    return outcomes_;
}

void BatchRunner::onResult(const QString &key, const QString &text)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return;
    BatchOutcome &o = outcomes_[static_cast<size_t>(it.value())];
    if (o.finished || text == o.text)
        return;
    o.text = text;
    if (plan_.isTransfer() && progress_ && worthShowing(o, text))
        progress_(o.serial, o.address, text);
}

bool BatchRunner::worthShowing(BatchOutcome &outcome, const QString &text)
{
    const int percent = stepPercent(text);
    if (percent < 0)
        return true;
    const QString step = text.left(text.indexOf(QRegularExpression(QStringLiteral("\\d"))));
    const QString last = shownStep_.value(outcome.serial);
    const int lastPercent = last.startsWith(step) ? stepPercent(last) : -1;
    if (lastPercent >= 0 && percent != 100 && percent < lastPercent + kPercentStride)
        return false;
    shownStep_.insert(outcome.serial, text);
    return true;
}

void BatchRunner::onFinished(int command, const QString &key, int ret)
{
    const auto it = index_.constFind(key);
    if (command != plan_.command() || it == index_.constEnd())
        return;
    BatchOutcome &o = outcomes_[static_cast<size_t>(it.value())];
    if (o.finished)
        return;
    o.finished = true;
    o.ret = ret;
}
