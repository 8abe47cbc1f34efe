/*
 * batchrunner.h - sends one planned command per target through the signal hub, exactly as
 * the GUI's batch actions do, and follows every target to one end in bounded time: its
 * result texts, its progress steps, its outcome, a login's reconnect and an upgraded
 * camera's return. An overall limit or a stop signal stops the worker; cameras burning
 * firmware are never cut off.
 */
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "batchplan.h"
#include "clisession.h"
#include "cmdoutcome.h"
#include "transferprogress.h"
#include "upgradereturn.h"

struct BatchOutcome {
    QString serial;
    QString address;
    QString text;     // the last result text, or our own for commands without one
    QString detail;
    QString version;  // upgrade: the version reported after the camera came back
    int command = 0;  // the command whose end is awaited (a login's reconnect after its store)
    bool finished = false;
    int ret = 0;      // LXt_Error of the worker, -1 when the camera was not in the map
    CmdOutcome outcome;
    bool ok() const { return finished && outcome.ok(); }
};

class BatchRunner final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchRunner)

public:
    using ProgressFn = std::function<void(const QString &serial, const QString &address, const QString &text)>;

    BatchRunner(CliSession &session, const BatchPlan &plan, QObject *parent = nullptr);
    ~BatchRunner() override;

    // Called for every progress step worth a line while transfers run.
    void setProgress(ProgressFn progress) { progress_ = std::move(progress); }

    // Runs the commands; limitMs bounds everything but a burn under way. One outcome per
    // command, in the order given.
    std::vector<BatchOutcome> run(const std::vector<PlannedCommand> &commands, int limitMs);

private:
    void onResult(const QString &key, const QString &text);
    void onFinished(int command, const QString &key, int ret, const CmdOutcome &outcome);
    void onProgress(const QString &key, int command, int step, int percent);
    void finishTarget(BatchOutcome &o, int ret, const CmdOutcome &outcome);
    void settleLogins(qint64 nowMs);

    void send(const std::vector<PlannedCommand> &commands);
    void waitForEnds(int limitMs);
    void stopOnLimit();
    bool allFinished() const;
    bool drainOver(qint64 nowMs) const;
    bool returnsSettled(qint64 nowMs, int limitMs) const;
    int burningCount() const;
    QString waitingText() const;
    void settleRows();

    CliSession &session_;
    const BatchPlan &plan_;
    ProgressFn progress_;
    QHash<QString, int> index_;
    std::vector<BatchOutcome> outcomes_;
    QHash<QString, TransferProgress> transfers_;
    QHash<QString, qint64> loginsUnderWay_; // reconnects started, by the time they must have ended
    UpgradeReturn returns_;
    QElapsedTimer clock_;
    bool stopped_ = false;
    CmdOutcome::Kind stopKind_ = CmdOutcome::Timeout;
    qint64 stoppedAtMs_ = 0;
};
