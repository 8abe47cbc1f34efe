/*
 * clicommands.h - the commands of camtally-cli: their names, the options each takes, their
 * help texts and what each does. Adding a command is adding its entry to the table.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CommandRun;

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
    std::function<std::unique_ptr<CommandRun>()> runner; // what it does (commandruns.h)
    QString (*moreHelp)();   // further help after the details, or null
};

const std::vector<CliCommand> &cliCommands();
const CliCommand *findCommand(const QString &name);

QString generalHelp();
QString commandHelp(const CliCommand &command);
