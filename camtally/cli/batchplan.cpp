/*
 * batchplan.cpp - turning a batch command's words into the worker's command and values.
 */
#include "batchplan.h"

#include <QFile>
#include <QFileInfo>

#include "clicommands.h"
#include "defaultparams.h"
#include "ipccommand.h"
#include "ipv4.h"
#include "lxzepl/ZEPLDevice.h"

namespace {

int applyCommandOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Video: return CmdSetVideo;
    case RecordKind::Audio: return CmdSetAudio;
    case RecordKind::Osd: return CmdSetOSD;
    case RecordKind::Image: return CmdSetImage;
    case RecordKind::Lamp: return CmdSetLamp;
    case RecordKind::System: return CmdSetSystem;
    case RecordKind::User: return CmdSetUser;
    case RecordKind::Qwt: return CmdSetQwt;
    case RecordKind::Net: return CmdSetIP;
    }
    return -1;
}

bool readable(const QString &path, QString *error)
{
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        *error = QStringLiteral("cannot read file '%1'").arg(path);
        return false;
    }
    return true;
}

// The check the GUI's file pickers run; the file becomes the image every camera is sent.
bool checkFile(const QString &path, LXt_Error (*check)(const QString &), const char *what, QString *error)
{
    if (!readable(path, error))
        return false;
    if (check(path) != LXt_Success) {
        *error = QStringLiteral("'%1' is not a valid %2 file (FileInvalid)").arg(path, QLatin1String(what));
        return false;
    }
    return true;
}

bool setWords(ParamRecord &record, const QStringList &words, QString *error)
{
    for (const QString &w : words)
        if (!record.setWord(w, error))
            return false;
    return true;
}

} // namespace

BatchPlan::BatchPlan() : record_(RecordKind::Video) {}

bool BatchPlan::prepare(const CliOptions &options, QString *error)
{
    const QString name = QString::fromLatin1(options.command->name);
    if (name == QLatin1String("apply"))
        return prepareApply(options, error);
    if (name == QLatin1String("set-ip"))
        return prepareSetIp(options, error);
    if (name == QLatin1String("upgrade") || name == QLatin1String("import"))
        return prepareFiles(options, error);
    return prepareSimple(options, error);
}

bool BatchPlan::prepareApply(const CliOptions &options, QString *error)
{
    RecordKind kind;
    if (!recordKindFromName(options.args[0], &kind) || kind == RecordKind::Net) {
        *error = QStringLiteral("unknown kind '%1' (kinds: %2; addresses: set-ip)")
                     .arg(options.args[0], applyKindNames().join(QLatin1String(", ")));
        return false;
    }
    record_ = ParamRecord::fromDefaults(kind, defaultParams());
    const QString file = options.value("--file");
    if (!file.isEmpty()) {
        QFile f(file);
        if (!readable(file, error) || !f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read file '%1'").arg(file);
            return false;
        }
        QString why;
        if (!record_.setJson(f.readAll(), &why)) {
            *error = QStringLiteral("%1: %2").arg(file, why);
            return false;
        }
    }
    if (!setWords(record_, options.args.mid(1), error))
        return false;
    command_ = applyCommandOf(kind);
    useRecord_ = true;
    return true;
}

bool BatchPlan::prepareSetIp(const CliOptions &options, QString *error)
{
    const QString mode = options.args[0];
    record_ = ParamRecord::fromDefaults(RecordKind::Net, defaultParams());
    QStringList words = options.args.mid(1);
    if (mode == QLatin1String("dhcp")) {
        record_.setIntValue(QStringLiteral("mode"), 0);
        record_.setIntValue(QStringLiteral("dhcp"), 1);
    } else if (mode == QLatin1String("static") || mode == QLatin1String("range")) {
        if (words.isEmpty() || words[0].contains(QLatin1Char('='))) {
            *error = QStringLiteral("set-ip %1 needs an address").arg(mode);
            return false;
        }
        if (!isIPv4(words[0])) {
            *error = QStringLiteral("'%1' is not an IPv4 address").arg(words[0]);
            return false;
        }
        range_ = mode == QLatin1String("range");
        record_.setIntValue(QStringLiteral("mode"), range_ ? 2 : 1);
        record_.setIntValue(QStringLiteral("dhcp"), 0);
        record_.setIpv4Value(QStringLiteral("address"), ipv4FromText(words.takeFirst()));
    } else {
        *error = QStringLiteral("set-ip takes dhcp, static ADDRESS or range START, not '%1'").arg(mode);
        return false;
    }
    for (const QString &w : words) {
        const QString field = w.section(QLatin1Char('='), 0, 0);
        if (field == QLatin1String("mode") || field == QLatin1String("dhcp") || field == QLatin1String("address")) {
            *error = QStringLiteral("set-ip: give %1 as the mode word and address, not as a field").arg(field);
            return false;
        }
        if (!record_.setWord(w, error))
            return false;
    }
    const uint32_t lastOctet = record_.ipv4Value(QStringLiteral("address")) & 0xFF;
    if (range_ && (lastOctet == 0 || lastOctet == 255)) {
        *error = QStringLiteral("a range cannot start at an address ending in .0 or .255");
        return false;
    }
    command_ = CmdSetIP;
    useRecord_ = true;
    return true;
}

bool BatchPlan::prepareFiles(const CliOptions &options, QString *error)
{
    var3_ = QVariant();
    if (QLatin1String(options.command->name) == QLatin1String("upgrade")) {
        if (!checkFile(options.args[0], &ZEPLDevice::checkFirmwareFile, "firmware", error))
            return false;
        command_ = CmdUpgrade;
        var2_ = QVariant(options.flag("--reset") ? 1 : 0);
        return true;
    }
    const QString custom = options.value("--custom");
    const QString config = options.value("--config");
    if (custom.isEmpty() && config.isEmpty()) {
        *error = QStringLiteral("import needs --config FILE and/or --custom FILE");
        return false;
    }
    int mask = 0;
    if (!custom.isEmpty()) {
        if (!checkFile(custom, &ZEPLDevice::checkCustomFile, "customisation", error))
            return false;
        mask |= 1;
    }
    if (!config.isEmpty()) {
        if (!checkFile(config, &ZEPLDevice::checkConfigFile, "configuration", error))
            return false;
        mask |= 2;
    }
    command_ = CmdImportFile;
    var2_ = QVariant(mask);
    var3_ = QVariant(options.flag("--reset") ? 1 : 0);
    return true;
}

bool BatchPlan::prepareSimple(const CliOptions &options, QString *error)
{
    const QString name = QString::fromLatin1(options.command->name);
    if (name == QLatin1String("sync-time")) {
        command_ = CmdSyncTime;
    } else if (name == QLatin1String("reboot")) {
        command_ = CmdReboot;
    } else if (name == QLatin1String("reset")) {
        if (options.flag("--simple") == options.flag("--full")) {
            *error = QStringLiteral("reset takes exactly one of --simple and --full");
            return false;
        }
        command_ = options.flag("--full") ? CmdFullReset : CmdSimpleReset;
    } else if (name == QLatin1String("clear-custom")) {
        command_ = CmdClearCustom;
        var2_ = QVariant(options.flag("--reset") ? 1 : 0);
    } else if (name == QLatin1String("login")) {
        const QString password = options.value("--new-password");
        const QString user = options.values.value(QStringLiteral("--new-user"), options.user);
        if (password.isEmpty() || user.isEmpty()) {
            *error = QStringLiteral("login needs --new-password (and a non-empty --new-user)");
            return false;
        }
        command_ = CmdSetLogin;
        var2_ = QVariant(user);
        var3_ = QVariant(password);
    } else if (name == QLatin1String("factory-test-mode")) {
        int mode = 1;
        if (options.values.contains(QStringLiteral("--mode")) &&
            !parseBoundedInt(QStringLiteral("--mode"), options.value("--mode"), 0, 255, &mode, error))
            return false;
        command_ = CmdFactoryTestMode;
        var2_ = QVariant(mode);
    } else {
        *error = QStringLiteral("%1 is not a batch command").arg(name);
        return false;
    }
    return true;
}

std::vector<PlannedCommand> BatchPlan::commandsFor(const QList<SearchRecord> &targets) const
{
    std::vector<PlannedCommand> out;
    ParamRecord record = record_;
    IpRange range(record_.ipv4Value(QStringLiteral("address")));
    for (const SearchRecord &t : targets) {
        PlannedCommand c{command_, serialOf(t), addressOf(t), var2_, var3_, QString()};
        if (useRecord_) {
            if (range_)
                record.setIpv4Value(QStringLiteral("address"), range.next());
            if (command_ == CmdSetIP && record.intValue(QStringLiteral("mode")) != 0)
                c.detail = ipv4ToText(record.ipv4Value(QStringLiteral("address")));
            c.var2 = record.toVariant();
        }
        out.push_back(c);
    }
    return out;
}

bool BatchPlan::isTransfer() const { return command_ == CmdUpgrade || command_ == CmdImportFile; }

bool BatchPlan::hasResultText() const
{
    return command_ != CmdFactoryTestMode && command_ != CmdSetLogin;
}

int BatchPlan::followUpCommand() const { return command_ == CmdSetLogin ? CmdReconnect : -1; }

int BatchPlan::importKinds() const { return command_ == CmdImportFile ? var2_.toInt() : 0; }
