/*
 * batchrunner.h - sends one planned command per target through the signal hub, exactly as
 * the GUI's batch actions do, and gathers each target's result texts and end.
 */
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "batchplan.h"
#include "clisession.h"

struct BatchOutcome {
    QString serial;
    QString address;
    QString text;    // the last result text, or our own for commands without one
    QString detail;
    bool finished = false;
    int ret = 0;     // LXt_Error of the worker, -1 when the camera was not in the map
    bool ok() const { return finished && ret == 0; }
};

class BatchRunner final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchRunner)

public:
    using ProgressFn = std::function<void(const QString &serial, const QString &address, const QString &text)>;

    BatchRunner(CliSession &session, const BatchPlan &plan, QObject *parent = nullptr);

    // Called for every new step text while commands run (repeats and small steps of the
    // same percentage step are left out).
    void setProgress(ProgressFn progress) { progress_ = std::move(progress); }

    std::vector<BatchOutcome> run(const std::vector<PlannedCommand> &commands, int timeoutMs);

private:
    void onResult(const QString &key, const QString &text);
    void onFinished(int command, const QString &key, int ret);
    bool worthShowing(BatchOutcome &outcome, const QString &text);

    CliSession &session_;
    const BatchPlan &plan_;
    ProgressFn progress_;
    QHash<QString, int> index_;
    std::vector<BatchOutcome> outcomes_;
    QHash<QString, QString> shownStep_; // per key: "Uploading 25%" style step last shown
};

// The last number before a '%' in a step text, or -1.
int stepPercent(const QString &text);
