/*
 * clicommands.h - the commands of camtally-cli: their names, the options each takes and
 * their help texts.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct CliCommand {
    const char *name;
    const char *summary;
    const char *usage;       // the arguments after the command name
    const char *details;     // further help lines
    QStringList valueOptions; // "--file", ... (take a value)
    QStringList flagOptions;  // "--reset", ...
    int minArgs;
    int maxArgs;             // -1: any number
    bool needsTargets;       // must be given --all, --serial, --address or --model
};

const std::vector<CliCommand> &cliCommands();
const CliCommand *findCommand(const QString &name);

QString generalHelp();
QString commandHelp(const CliCommand &command);
