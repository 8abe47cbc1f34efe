/*
 * batchplan.cpp - turning a batch command's words into the worker's command and values.
 */
#include "batchplan.h"

#include <QFile>
#include <QFileInfo>

#include "addresschecks.h"
#include "dryrun.h"
#include "defaultparams.h"
#include "ipccommand.h"
#include "ipv4.h"
#include "lxzepl/ZEPLDevice.h"
#include "textinput.h"

namespace {

// Net maps to CmdSetIP, but planApply refuses it before this is reached. -1 is returned only for a
// value outside the listed kinds.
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
    // Directories and unreadable paths are refused before the content check runs.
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
    // Any result other than LXt_Success is reported as an invalid file of the given kind.
    if (check(path) != LXt_Success) {
        *error = QStringLiteral("'%1' is not a valid %2 file (FileInvalid)").arg(path, QLatin1String(what));
        return false;
    }
    return true;
}

// Stops at the first word setWord refuses; words before it stay applied to the record.
bool setWords(ParamRecord &record, const QStringList &words, QString *error)
{
    for (const QString &w : words)
        if (!record.setWord(w, error))
            return false;
    return true;
}

} // namespace

// The record is a video record until a plan method replaces it.
BatchPlan::BatchPlan() : record_(RecordKind::Video) {}

// Values are layered in order: defaults, then the user fields, then the --file JSON, then the
// words after the kind. Words therefore go in after the file's values. command_ and useRecord_ are
// set only once every step has passed.
bool BatchPlan::planApply(const CliOptions &options, QString *error)
{
    RecordKind kind;
    // Net is refused here, because addresses go through set-ip with its own checks.
    if (!recordKindFromName(options.args[0], &kind) || kind == RecordKind::Net) {
        *error = QStringLiteral("unknown kind '%1' (kinds: %2; addresses: set-ip)")
                     .arg(options.args[0], applyKindNames().join(QLatin1String(", ")));
        return false;
    }
    record_ = ParamRecord::fromDefaults(kind, defaultParams());
    if (kind == RecordKind::User) {
        // A new login never comes from the defaults: the user name is the login in use, the
        // password must be given.
        if (!record_.setField(QStringLiteral("userName"), options.user, error) ||
            !record_.setField(QStringLiteral("password"), QString(), error))
            return false;
    }
    const QString file = options.value("--file");
    if (!file.isEmpty()) {
        QByteArray text;
        QString why;
        if (!readTextFile(file, &text, error))
            return false;
        // The JSON is checked as text before setJson applies it. Either failure is reported with
        // the file name in front.
        if (!checkJsonText(text, &why) || !record_.setJson(text, &why)) {
            *error = QStringLiteral("%1: %2").arg(file, why);
            return false;
        }
    }
    if (!setWords(record_, options.args.mid(1), error))
        return false;
    if (kind == RecordKind::User && !planUser(error))
        return false;
    command_ = applyCommandOf(kind);
    useRecord_ = true;
    return true;
}

bool BatchPlan::planUser(QString *error)
{
    const FieldInfo *password = findField(RecordKind::User, QStringLiteral("password"));
    // The password can come from a password= word or the --file JSON. Only if it is still empty is
    // CAMTALLY_NEW_PASSWORD read. An empty variable is ignored, and one that is not valid UTF-8
    // fails through decodeUtf8.
    if (record_.as<DevAccountPara>().password[0] == '\0') {
        QString text;
        const QByteArray env = qgetenv("CAMTALLY_NEW_PASSWORD");
        if (!env.isEmpty() && !decodeUtf8(env, QStringLiteral("CAMTALLY_NEW_PASSWORD"), &text, error))
            return false;
        if (!text.isEmpty() && !record_.setField(QString::fromLatin1(password->name), text, error))
            return false;
    }
    if (record_.as<DevAccountPara>().password[0] == '\0') {
        *error = QStringLiteral("apply user needs the new password: password=NEW (or CAMTALLY_NEW_PASSWORD); "
                                "it is never taken from the defaults and never empty");
        return false;
    }
    if (record_.as<DevAccountPara>().userName[0] == '\0') {
        *error = QStringLiteral("apply user: userName must not be empty");
        return false;
    }
    return true;
}

bool BatchPlan::setNetWords(const QStringList &words, QString *error)
{
    for (const QString &w : words) {
        const QString field = w.section(QLatin1Char('='), 0, 0);
        if (field == QLatin1String("mode") || field == QLatin1String("dhcp") || field == QLatin1String("address")) {
            *error = QStringLiteral("set-ip: give %1 as the mode word and address, not as a field").arg(field);
            return false;
        }
        if (!record_.setWord(w, error))
            return false;
    }
    return true;
}

bool BatchPlan::planSetIp(const CliOptions &options, QString *error)
{
    const QString mode = options.args[0];
    record_ = ParamRecord::fromDefaults(RecordKind::Net, defaultParams());
    QStringList words = options.args.mid(1);
    // The mode word sets the two fields: dhcp gives mode 0 and dhcp 1, static gives mode 1 and
    // dhcp 0, range gives mode 2 and dhcp 0.
    if (mode == QLatin1String("dhcp")) {
        record_.setIntValue(QStringLiteral("mode"), 0);
        record_.setIntValue(QStringLiteral("dhcp"), 1);
    } else if (mode == QLatin1String("static") || mode == QLatin1String("range")) {
        // The address must be the first word; a first word with '=' means it was left out.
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
    if (!setNetWords(words, error))
        return false;
    // These are read after the words, so submask=, gateway= and dns= are used; fields not given
    // keep their defaults.
    const uint32_t address = record_.ipv4Value(QStringLiteral("address"));
    const uint32_t mask = record_.ipv4Value(QStringLiteral("submask"));
    const uint32_t gateway = record_.ipv4Value(QStringLiteral("gateway"));
    const uint32_t dns = record_.ipv4Value(QStringLiteral("dns"));
    // A range is checked once the number of targets is known; its start now.
    if (range_ && !checkRange(address, 1, mask, gateway, dns, error))
        return false;
    // dhcp gets no address checks; static is checked in full here, while a range's later addresses
    // wait for checkTargets.
    if (mode == QLatin1String("static") && !checkStaticAddress(address, mask, gateway, dns, error))
        return false;
    command_ = CmdSetIP;
    useRecord_ = true;
    return true;
}

bool BatchPlan::planUpgrade(const CliOptions &options, QString *error)
{
    if (!checkFile(options.args[0], &ZEPLDevice::checkFirmwareFile, "firmware", error))
        return false;
    command_ = CmdUpgrade;
    // var2_ is 1 with --reset (describeSent then says full reset), else 0 (reboot).
    var2_ = QVariant(options.flag("--reset") ? 1 : 0);
    force_ = options.flag("--force");
    files_ = QStringLiteral("firmware %1").arg(options.args[0]);
    return true;
}

bool BatchPlan::planImport(const CliOptions &options, QString *error)
{
    const QString custom = options.value("--custom");
    const QString config = options.value("--config");
    if (custom.isEmpty() && config.isEmpty()) {
        *error = QStringLiteral("import needs --config FILE and/or --custom FILE");
        return false;
    }
    // Bit 1 means a customisation file and bit 2 a configuration file. For example, --custom a
    // --config b gives 3, and files_ becomes "customisation a, then configuration b".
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
    files_ = (custom.isEmpty() ? QString() : QStringLiteral("customisation %1").arg(custom)) +
             (mask == 3 ? QStringLiteral(", then ") : QString()) +
             (config.isEmpty() ? QString() : QStringLiteral("configuration %1").arg(config));
    var2_ = QVariant(mask);
    var3_ = QVariant(options.flag("--reset") ? 1 : 0);
    return true;
}

bool BatchPlan::planSyncTime(const CliOptions &, QString *)
{
    command_ = CmdSyncTime;
    return true;
}

bool BatchPlan::planReboot(const CliOptions &, QString *)
{
    command_ = CmdReboot;
    return true;
}

bool BatchPlan::planReset(const CliOptions &options, QString *error)
{
    // Equal flags catch both the case where both are given and the case where neither is.
    if (options.flag("--simple") == options.flag("--full")) {
        *error = QStringLiteral("reset takes exactly one of --simple and --full");
        return false;
    }
    command_ = options.flag("--full") ? CmdFullReset : CmdSimpleReset;
    return true;
}

bool BatchPlan::planClearCustom(const CliOptions &options, QString *)
{
    command_ = CmdClearCustom;
    var2_ = QVariant(options.flag("--reset") ? 1 : 0);
    return true;
}

bool BatchPlan::planLogin(const CliOptions &options, QString *error)
{
    const QString password = options.value("--new-password");
    // Without --new-user, the login in use is kept as the user name.
    const QString user = options.values.value(QStringLiteral("--new-user"), options.user);
    if (password.isEmpty() || user.isEmpty()) {
        *error = QStringLiteral("login needs --new-password (and a non-empty --new-user)");
        return false;
    }
    command_ = CmdSetLogin;
    var2_ = QVariant(user);
    var3_ = QVariant(password);
    return true;
}

bool BatchPlan::planFactoryTestMode(const CliOptions &options, QString *error)
{
    // The camera library sends this command to the whole segment: it names no camera.
    if (!options.targets.all) {
        *error = QStringLiteral("factory-test-mode reaches every camera on the segment, whatever the targets: "
                                "give --all to confirm");
        return false;
    }
    int mode = 1;
    // Without --mode the mode is 1; a given --mode must parse as an integer from 0 to 255.
    if (options.values.contains(QStringLiteral("--mode")) &&
        !parseBoundedInt(QStringLiteral("--mode"), options.value("--mode"), 0, 255, &mode, error))
        return false;
    command_ = CmdFactoryTestMode;
    var2_ = QVariant(mode);
    return true;
}

std::vector<PlannedCommand> BatchPlan::commandsFor(const QList<SearchRecord> &targets) const
{
    std::vector<PlannedCommand> out;
    // The work is done on a copy, so record_ is left unchanged. It starts a fresh IpRange at the
    // same start as checkRange, so the addresses handed out here match the ones checked.
    ParamRecord record = record_;
    IpRange range(record_.ipv4Value(QStringLiteral("address")));
    for (const SearchRecord &t : targets) {
        PlannedCommand c{command_, serialOf(t), addressOf(t), var2_, var3_, QString(), QString()};
        if (useRecord_) {
            uint32_t address = 0;
            // If next hands out no address, the copy keeps the previous address for this target.
            if (range_ && range.next(&address))
                record.setIpv4Value(QStringLiteral("address"), address);
            // detail holds the new address for static and range; dhcp leaves it empty, so
            // warningsFor finds no assigned address.
            if (command_ == CmdSetIP && record.intValue(QStringLiteral("mode")) != 0)
                c.detail = ipv4ToText(record.ipv4Value(QStringLiteral("address")));
            // For record commands, var2 is replaced by the whole record as a variant.
            c.var2 = record.toVariant();
            c.sent = describeSent(record);
        } else {
            c.sent = describeSent(record_);
        }
        // This mark is reached only with --force, since checkTargets refuses these targets
        // otherwise.
        if (command_ == CmdUpgrade && textField(t.model2, sizeof t.model2).isEmpty())
            c.detail = QStringLiteral("forced (no second model)");
        if (isTransfer())
            c.sent += QStringLiteral(" chunk %1 bytes").arg(transferChunkBytes(textField(t.software_version,
                                                                                          sizeof t.software_version)));
        out.push_back(c);
    }
    return out;
}

QString BatchPlan::describeSent(const ParamRecord &record) const
{
    // Only upgrade reads this text; the other cases use var2_ for their own values.
    const QString reset = var2_.toInt() != 0 ? QStringLiteral("full reset") : QStringLiteral("reboot");
    switch (command_) {
    case CmdUpgrade: return QStringLiteral("upgrade %1, then %2;").arg(files_, reset);
    case CmdImportFile:
        return QStringLiteral("import %1%2;").arg(files_, var3_.toInt() ? QStringLiteral(", then full reset") : QString());
    case CmdClearCustom: return var2_.toInt() ? QStringLiteral("clear-custom, then full reset") : QStringLiteral("clear-custom");
    // The password is masked, so the dry run and progress output never show it.
    case CmdSetLogin: return QStringLiteral("login userName=%1 password=********").arg(var2_.toString());
    case CmdFactoryTestMode: return QStringLiteral("factory-test-mode %1 (segment-wide)").arg(var2_.toInt());
    case CmdSyncTime: return QStringLiteral("sync-time (this computer's time)");
    case CmdReboot: return QStringLiteral("reboot");
    case CmdSimpleReset: return QStringLiteral("reset --simple");
    case CmdFullReset: return QStringLiteral("reset --full");
    default: break;
    }
    // Record commands fall through to the kind's name followed by the record's values.
    return QStringLiteral("%1 %2").arg(recordKindName(record.kind()), describeRecordValues(record));
}

bool BatchPlan::isTransfer() const { return command_ == CmdUpgrade || command_ == CmdImportFile; }

bool BatchPlan::hasResultText() const
{
    // Factory test mode and login report no result text.
    return command_ != CmdFactoryTestMode && command_ != CmdSetLogin;
}

// After a login change, a reconnect follows; -1 means no follow-up command.
int BatchPlan::followUpCommand() const { return command_ == CmdSetLogin ? CmdReconnect : -1; }

// The import bit mask (1, 2 or 3) for an import, and 0 for every other command.
int BatchPlan::importKinds() const { return command_ == CmdImportFile ? var2_.toInt() : 0; }
