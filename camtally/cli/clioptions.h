/*
 * clioptions.h - the parsed command line of camtally-cli: global options, the target
 * selection, the command with its own options and its arguments.
 */
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "targetselection.h"

struct CliCommand;

enum class OutputFormat { Table, Csv, Json };

struct CliOptions {
    const CliCommand *command = nullptr;
    QStringList args;                 // the command's words after its name
    QHash<QString, QString> values;   // the command's value options ("--file" -> path)
    QSet<QString> flags;              // the command's flags ("--reset")
    bool help = false;

    QString interfaces;
    QString user = QStringLiteral("admin");
    QString password;                 // empty: the program's default
    bool passwordGiven = false;
    QString passwordFile;             // --password-file: the login password's first line
    int windowMs = 3000;
    int timeoutS = 0;                 // 0: the command's own limit
    int burnStallS = 300;             // a burn without progress this long fails
    OutputFormat format = OutputFormat::Table;
    bool verbose = false;
    int rounds = 1;                   // search rounds before acting (a lossy LAN)
    int expect = 0;                   // fewer cameras found than this: fail, send nothing
    bool dryRun = false;              // print what would be sent, send nothing
    bool allowDuplicates = false;     // act although serial numbers or MACs repeat
    TargetSelection targets;

    QString value(const char *option) const { return values.value(QLatin1String(option)); }
    bool flag(const char *option) const { return flags.contains(QLatin1String(option)); }
};

// Parses argv without the program name. False with *error on bad usage; a --help request
// is not an error (help is set, command may be null for the general help).
bool parseCliOptions(const QStringList &argv, CliOptions *options, QString *error);

// Fills in the passwords not given on the command line: --password-file, then
// CAMTALLY_PASSWORD for the login; CAMTALLY_NEW_PASSWORD for a new password (login,
// apply user). False with *error for a file that cannot be read or is not UTF-8.
bool resolvePasswords(CliOptions *options, QString *error);

// A whole decimal number within [min, max]; false with *error naming the option.
bool parseBoundedInt(const QString &option, const QString &text, int min, int max, int *value,
                     QString *error);
