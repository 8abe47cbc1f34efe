/*
 * clioptions.cpp - command-line parsing. Options may stand before or after the command;
 * "--name=value" and "--name value" are both accepted.
 */
#include "clioptions.h"

#include "clicommands.h"
#include "ipv4.h"
#include "textinput.h"

namespace {

const QStringList kGlobalValueOptions = {"--interfaces", "-i", "--user", "--password", "--password-file",
                                         "--window", "--format", "--timeout", "--burn-stall", "--serial",
                                         "--address", "--model", "--rounds", "--expect"};

// Splits a comma list and trims each item: "a, ,b" gives "a" and "b", since SkipEmptyParts drops
// "" and removeAll drops " ", which is empty only after trimming.
QStringList splitList(const QString &text)
{
    QStringList out;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << item.trimmed();
    out.removeAll(QString());
    return out;
}

// Stores one global option's value. It returns false with *error only for an empty --interfaces, a
// bad number, an unknown --format or a non-IPv4 --address. --serial, --model and --address append,
// so repeating them adds targets; the others keep the last value given.
bool setGlobal(CliOptions *o, const QString &name, const QString &value, QString *error)
{
    if (name == QLatin1String("--interfaces") || name == QLatin1String("-i")) {
        // Normalises the list, e.g. " eth0 ,wlan0" becomes "eth0,wlan0".
        o->interfaces = splitList(value).join(QLatin1Char(','));
        if (o->interfaces.isEmpty()) {
            *error = QStringLiteral("--interfaces needs at least one interface name");
            return false;
        }
    } else if (name == QLatin1String("--user")) {
        o->user = value;
    } else if (name == QLatin1String("--password")) {
        o->password = value;
        // passwordGiven tells an empty --password apart from none, so resolvePasswords then skips
        // CAMTALLY_PASSWORD.
        o->passwordGiven = true;
    } else if (name == QLatin1String("--password-file")) {
        o->passwordFile = value;
    } else if (name == QLatin1String("--rounds")) {
        return parseBoundedInt(name, value, 1, 20, &o->rounds, error);
    } else if (name == QLatin1String("--expect")) {
        return parseBoundedInt(name, value, 1, 100000, &o->expect, error);
    } else if (name == QLatin1String("--window")) {
        return parseBoundedInt(name, value, 100, 60000, &o->windowMs, error);
    } else if (name == QLatin1String("--timeout")) {
        return parseBoundedInt(name, value, 1, 86400, &o->timeoutS, error);
    } else if (name == QLatin1String("--burn-stall")) {
        return parseBoundedInt(name, value, 1, 86400, &o->burnStallS, error);
    } else if (name == QLatin1String("--format")) {
        if (value == QLatin1String("table"))
            o->format = OutputFormat::Table;
        else if (value == QLatin1String("csv"))
            o->format = OutputFormat::Csv;
        else if (value == QLatin1String("json"))
            o->format = OutputFormat::Json;
        else {
            *error = QStringLiteral("--format takes table, csv or json, not '%1'").arg(value);
            return false;
        }
    } else if (name == QLatin1String("--serial")) {
        o->targets.serials << splitList(value);
    } else if (name == QLatin1String("--model")) {
        o->targets.models << splitList(value);
    } else if (name == QLatin1String("--address")) {
        // Addresses are checked one by one, so those before a bad one are already appended when
        // the error is returned.
        for (const QString &a : splitList(value)) {
            if (!isIPv4(a)) {
                *error = QStringLiteral("--address: '%1' is not an IPv4 address").arg(a);
                return false;
            }
            o->targets.addresses << a;
        }
    }
    return true;
}

// Says whether an option word consumes a value. A command's own options are known only after its
// name has been read, so "--file x cmd" treats --file as a flag and fails as unknown.
bool takesValue(const CliOptions &o, const QString &name)
{
    return kGlobalValueOptions.contains(name) || (o.command && o.command->valueOptions.contains(name));
}

// Every option in the global list goes to setGlobal, even if the command lists it too. Any other
// option is stored in values under its name, and a repeat overwrites the earlier value.
bool setOption(CliOptions *o, const QString &name, const QString &value, QString *error)
{
    if (kGlobalValueOptions.contains(name))
        return setGlobal(o, name, value, error);
    o->values.insert(name, value);
    return true;
}

// The shared flags are matched first, then the command's flagOptions. Anything else is an error,
// including a command flag given before the command name.
bool setFlag(CliOptions *o, const QString &name, QString *error)
{
    if (name == QLatin1String("--all"))
        o->targets.all = true;
    else if (name == QLatin1String("--verbose"))
        o->verbose = true;
    else if (name == QLatin1String("--dry-run"))
        o->dryRun = true;
    else if (name == QLatin1String("--allow-duplicates"))
        o->allowDuplicates = true;
    else if (name == QLatin1String("--help") || name == QLatin1String("-h"))
        o->help = true;
    else if (o->command && o->command->flagOptions.contains(name))
        o->flags.insert(name);
    else {
        *error = o->command ? QStringLiteral("unknown option %1 for %2").arg(name, QString::fromLatin1(o->command->name))
                            : QStringLiteral("unknown option %1").arg(name);
        return false;
    }
    return true;
}

// An environment variable's value, when it is set and not empty.
bool fromEnvironment(const char *name, QString *value, QString *error)
{
    // An unset or empty variable gives false with *error untouched; otherwise the result is
    // decodeUtf8's, which is given the variable's name.
    const QByteArray bytes = qgetenv(name);
    return !bytes.isEmpty() && decodeUtf8(bytes, QString::fromLatin1(name), value, error);
}

} // namespace

// The file wins, and CAMTALLY_PASSWORD is read only when no --password was given.
// CAMTALLY_NEW_PASSWORD is used only for a command that has a --new-password option and was not
// given one.
bool resolvePasswords(CliOptions *o, QString *error)
{
    QString text;
    // Cleared first because the result is whether *error stays empty, and the environment lookups
    // below can fail without setting it.
    error->clear();
    if (!o->passwordFile.isEmpty() && o->passwordGiven) {
        *error = QStringLiteral("give --password or --password-file, not both");
        return false;
    }
    if (!o->passwordFile.isEmpty()) {
        QByteArray bytes;
        if (!readTextFile(o->passwordFile, &bytes, error))
            return false;
        // The first line, without its line end.
        o->password = QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0);
        if (o->password.endsWith(QLatin1Char('\r')))
            o->password.chop(1);
        o->passwordGiven = true;
    } else if (!o->passwordGiven && fromEnvironment("CAMTALLY_PASSWORD", &text, error)) {
        o->password = text;
        o->passwordGiven = true;
    }
    const QString newPassword = QStringLiteral("--new-password");
    if (o->command && o->command->valueOptions.contains(newPassword) && !o->values.contains(newPassword) &&
        fromEnvironment("CAMTALLY_NEW_PASSWORD", &text, error))
        o->values.insert(newPassword, text);
    // The branches above ignore a false from fromEnvironment, so a decode error of either variable
    // surfaces only here.
    return error->isEmpty();
}

bool parseBoundedInt(const QString &option, const QString &text, int min, int max, int *value,
                     QString *error)
{
    bool ok = false;
    // Base 10 and whole-string parsing: "12abc", "" and values beyond int fail here. For example,
    // --rounds 25 parses but fails the range 1-20.
    const int v = text.toInt(&ok, 10);
    if (!ok) {
        *error = QStringLiteral("%1: '%2' is not a number").arg(option, text);
        return false;
    }
    if (v < min || v > max) {
        *error = QStringLiteral("%1: %2 is out of range %3-%4").arg(option).arg(v).arg(min).arg(max);
        return false;
    }
    *value = v;
    return true;
}

// The first plain word names the command and later ones are its arguments. After "--" every word
// is plain, even "-x". A lone "-" is also plain, since an option needs more than one character.
bool parseCliOptions(const QStringList &argv, CliOptions *o, QString *error)
{
    bool optionsEnded = false;
    for (int i = 0; i < argv.size(); ++i) {
        const QString word = argv[i];
        const bool isOption = !optionsEnded && word.startsWith(QLatin1Char('-')) && word.size() > 1;
        if (!isOption) {
            if (o->command) {
                o->args << word;
            } else if (!(o->command = findCommand(word))) {
                *error = QStringLiteral("unknown command '%1'").arg(word);
                return false;
            }
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const int eq = word.indexOf(QLatin1Char('='));
        // Only an '=' after the first character splits, so "--file=a=b" gives the name "--file"
        // and the value "a=b".
        const QString name = eq > 0 ? word.left(eq) : word;
        if (!takesValue(*o, name)) {
            if (eq > 0) {
                *error = QStringLiteral("option %1 takes no value").arg(name);
                return false;
            }
            if (!setFlag(o, name, error))
                return false;
            continue;
        }
        // "--name value" takes the next word whatever it is, so "--user --all" sets the user to
        // "--all".
        if (eq < 0 && i + 1 >= argv.size()) {
            *error = QStringLiteral("option %1 needs a value").arg(name);
            return false;
        }
        if (!setOption(o, name, eq > 0 ? word.mid(eq + 1) : argv[++i], error))
            return false;
    }
    // A help request skips the command, argument-count and target checks, so "--help" alone
    // succeeds with command null.
    if (o->help)
        return true;
    if (!o->command) {
        *error = QStringLiteral("no command given");
        return false;
    }
    const CliCommand &c = *o->command;
    // A maxArgs of -1 removes the upper bound, and an empty usage string is reported as "no
    // arguments".
    if (o->args.size() < c.minArgs || (c.maxArgs >= 0 && o->args.size() > c.maxArgs)) {
        *error = QStringLiteral("%1 takes %2").arg(QString::fromLatin1(c.name),
                                                   *c.usage ? QString::fromLatin1(c.usage) : QStringLiteral("no arguments"));
        return false;
    }
    if (c.needsTargets && o->targets.isEmpty()) {
        *error = QStringLiteral("%1 needs targets: give --all, --serial, --address or --model").arg(QString::fromLatin1(c.name));
        return false;
    }
    return true;
}
