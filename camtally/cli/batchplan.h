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
    QString sent;   // what goes to the camera, for --dry-run (secrets masked)
};

class BatchPlan {
public:
    BatchPlan();

    // One planner per batch command, named beside the command in the command table: checks
    // the command's words and files and sets what goes to each target. False with *error
    // for bad words or a file that cannot be read or fails its check.
    using Planner = bool (BatchPlan::*)(const CliOptions &options, QString *error);
    bool planApply(const CliOptions &options, QString *error);
    bool planSetIp(const CliOptions &options, QString *error);
    bool planSyncTime(const CliOptions &options, QString *error);
    bool planReboot(const CliOptions &options, QString *error);
    bool planReset(const CliOptions &options, QString *error);
    bool planClearCustom(const CliOptions &options, QString *error);
    bool planLogin(const CliOptions &options, QString *error);
    bool planFactoryTestMode(const CliOptions &options, QString *error);
    bool planUpgrade(const CliOptions &options, QString *error);
    bool planImport(const CliOptions &options, QString *error);

    // The checks that need the targets, made before anything is sent: a static address
    // for one camera only, a range with an address for every target whose addresses are
    // all usable, an upgrade of a camera without a second model only with --force. False
    // with *error saying what to change.
    bool checkTargets(const QList<SearchRecord> &targets, QString *error) const;
    // Warnings that do not stop the run: a new address that another camera the search
    // found uses already.
    QStringList warningsFor(const QList<SearchRecord> &targets, const QList<SearchRecord> &found) const;

    // One command per target, in target order (set-ip ranges count up in this order).
    // checkTargets() must have passed.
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
    bool planUser(QString *error);
    bool setNetWords(const QStringList &words, QString *error);
    QString describeSent(const ParamRecord &record) const;

    int command_ = -1;
    QVariant var2_;
    QVariant var3_;
    ParamRecord record_;
    bool useRecord_ = false;
    bool range_ = false;
    bool force_ = false;       // upgrade: also cameras without a second model
    QString files_;            // upgrade and import: the files sent, for --dry-run
};
