/*
 * batchplan.h - what one batch command sends to each target: the command number and its
 * values, prepared and checked (words, settings files, firmware and import files) before
 * anything goes on the network.
 */
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "clioptions.h"
#include "clisession.h"
#include "paramrecord.h"

struct PlannedCommand {
    int command;
    QString serial;
    QString address;
    QVariant var2;
    QVariant var3;
    QString detail; // shown beside the result (the address set-ip assigns)
};

class BatchPlan {
public:
    BatchPlan();

    // False with *error for bad words or a file that cannot be read or fails its check.
    bool prepare(const CliOptions &options, QString *error);
    // One command per target, in target order (set-ip ranges count up in this order).
    std::vector<PlannedCommand> commandsFor(const QList<SearchRecord> &targets) const;

    int command() const { return command_; }
    // Upgrades and imports report steps worth showing while they run.
    bool isTransfer() const;
    // Login and factory-test mode end without a result text of the worker's.
    bool hasResultText() const;
    // The command sent to a target after its command ended, -1 for none: a login stores
    // the new credentials, then reconnects with them.
    int followUpCommand() const;
    // Worker commands per target (each may wait for an answer).
    int commandsPerTarget() const { return followUpCommand() >= 0 ? 2 : 1; }
    // Imports: the file mask (1 customisation, 2 configuration).
    int importKinds() const;

private:
    bool prepareApply(const CliOptions &options, QString *error);
    bool prepareSetIp(const CliOptions &options, QString *error);
    bool prepareFiles(const CliOptions &options, QString *error);
    bool prepareSimple(const CliOptions &options, QString *error);

    int command_ = -1;
    QVariant var2_;
    QVariant var3_;
    ParamRecord record_;
    bool useRecord_ = false;
    bool range_ = false;
};
