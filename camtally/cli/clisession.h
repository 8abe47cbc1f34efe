/*
 * clisession.h - the batch engine as the command line runs it: the device worker on a
 * thread of its own, one search round through the search upkeep, bounded waits that
 * notice Ctrl-C and SIGTERM, and an orderly stop (disconnect everything, let running
 * transfers end, stop the worker, release the SDK).
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

#include "clioptions.h"
#include "cmdoutcome.h"
#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"
#include "workerhost.h"

using SearchRecord = _tag_wqs_lan_search_userdata_s;

class CliSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CliSession)

public:
    explicit CliSession(const CliOptions &options, QObject *parent = nullptr);
    ~CliSession() override;

    // Sets the interface override, the default login and the burn stall limit, starts the
    // SDK and the worker.
    bool start(QString *error);
    // The search: --rounds rounds, one after the other. Returns the selected cameras that
    // answered in any round, one per serial number, in target order. With connect they are
    // in the device map and their connects are queued; without, nothing is connected. A
    // stop signal ends the answer window early.
    QList<SearchRecord> searchRound(bool connect);
    // Every distinct answer of the last search (serial number, MAC, address), selected or
    // not, also those that share a serial number; in the order they came.
    const QList<SearchRecord> &answers() const { return answers_; }
    // Puts the targets of a search made without connect into the device map and queues
    // their connects.
    void connectTargets(const QList<SearchRecord> &targets);
    // Waits (bounded) until every camera is connected or its connect failed for good.
    void waitConnections(const QList<SearchRecord> &targets, int timeoutMs);
    // Runs the event loop until done() or the time is up (or, with returnOnStop, a stop
    // signal came); the result of done().
    bool waitUntil(const std::function<bool()> &done, int timeoutMs, bool returnOnStop = true);
    // One turn of the event loop (about 10-30 ms); notices a stop signal.
    void pump();
    // Lets running transfers end (bounded), disconnects, stops the worker and releases the
    // SDK. False when a transfer still ran at the end: the SDK was then left unreleased,
    // and the caller must leave the process without running destructors.
    bool stop();

    // The stop signal that arrived (SIGINT, SIGTERM), 0 while none did. On the first one
    // the worker is told to stop (IPCWorker::stopAll(Aborted)) and a notice is printed.
    int stopSignalNumber() const { return stopNoted_; }
    bool stopping() const { return stopNoted_ != 0; }
    // What the stop notice says is being waited for (e.g. "2 cameras burning firmware");
    // empty: the running commands.
    void setStopNotice(std::function<QString()> notice) { stopNotice_ = std::move(notice); }

    // How the last connect or reconnect command of this camera ended; false when none ended
    // yet. A connect that started well ends as "ok" before its login is done.
    bool connectOutcome(const QString &key, CmdOutcome *outcome) const;
    // The outcome of a camera's login as its connection status now tells it (a login still
    // under way: Aborted when stopping, else Timeout), unless its connect command failed.
    CmdOutcome loginOutcome(const QString &key, ChannelStatus status) const;
    // Statuses after which a connect will not succeed without a new attempt.
    static bool connectSettled(ChannelStatus status);

    const CliOptions &options() const { return options_; }

private:
    void noticeStop();

    const CliOptions &options_;
    WorkerHost host_;
    bool started_ = false;
    int stopNoted_ = 0;
    std::function<QString()> stopNotice_;
    QHash<QString, CmdOutcome> connectOutcomes_;
    QList<SearchRecord> answers_;
};
