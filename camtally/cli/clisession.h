/*
 * clisession.h - the batch engine as the command line runs it: the device worker on a
 * thread of its own, one search round through the search upkeep, bounded waits, and an
 * orderly stop (disconnect everything, stop the worker, release the SDK).
 */
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <functional>

#include "clioptions.h"
#include "lxzepl/zepl_params.h"

using SearchRecord = _tag_wqs_lan_search_userdata_s;

class CliSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CliSession)

public:
    explicit CliSession(const CliOptions &options, QObject *parent = nullptr);
    ~CliSession() override;

    // Sets the interface override and the default login, starts the SDK and the worker.
    bool start(QString *error);
    // One search round. Returns the selected cameras that answered, in target order. With
    // connect they are in the device map and their connects are queued; without, nothing
    // is connected.
    QList<SearchRecord> searchRound(bool connect);
    // Waits (bounded) until every camera is connected or its connect failed for good.
    void waitConnections(const QList<SearchRecord> &targets, int timeoutMs);
    // Runs the event loop until done() or the time is up; the result of done().
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    void stop();

    const CliOptions &options() const { return options_; }

private:
    const CliOptions &options_;
    QThread workerThread_;
    bool started_ = false;
};

