/*
 * clicommands.cpp - the command table and help texts.
 */
#include "clicommands.h"

#include "commandruns.h"
#include "recordfields.h"

namespace {

// Printed after the command list in generalHelp() and again after every command's own help in
// commandHelp(), so a change here shows in both places; the defaults and ranges it states are only
// text, and nothing in this file checks them against the option parsing.
const char *const kGlobalHelp =
    "Global options:\n"
    "  -i, --interfaces LIST  network interfaces to search on (comma list, e.g. eth1,eth2)\n"
    "  --user NAME            login user of the cameras (default admin)\n"
    "  --password TEXT        login password of the cameras (default: the program's;\n"
    "                         also from CAMTALLY_PASSWORD, out of the process list)\n"
    "  --password-file FILE   the login password: the file's first line\n"
    "  --window MS            search answer window, 100-60000 ms (default 3000)\n"
    "  --format FORMAT        output: table (default), csv or json\n"
    "  --timeout SECONDS      overall limit of the command (default: upgrade 1200, import\n"
    "                         600, others 15 + 6 per target and step); when it runs out,\n"
    "                         waiting and uploading cameras end with Timeout, a camera\n"
    "                         burning firmware is never cut off\n"
    "  --burn-stall SECONDS   upgrade: a burn whose progress stands still this long fails\n"
    "                         (default 300)\n"
    "  --verbose              show the libraries' log lines on standard error\n"
    "  --rounds K             search K times before acting, 1-20 (default 1; a lossy LAN)\n"
    "  --expect N             fail (exit 1, nothing sent) when fewer than N cameras are found\n"
    "  --dry-run              commands that change cameras: print per target what would be\n"
    "                         sent, send nothing\n"
    "  --allow-duplicates     act although cameras share a serial number or MAC (warned\n"
    "                         about on standard error; without it such a run exits 1)\n"
    "Targets (any mix; a camera matching one of them is a target):\n"
    "  --all                  every camera found\n"
    "  --serial SN[,SN...]    by serial number\n"
    "  --address IP[,IP...]   by current address\n"
    "  --model M[,M...]       by model or second model\n";

// The OUTCOME names listed here include the kinds the batch runner writes into its rows itself:
// Aborted when stopped before sending, Timeout or the stop kind for targets without an end,
// NotInDeviceMap and NotBack from settleRows(). A new outcome kind belongs in this list too.
const char *const kExitHelp =
    "Every target gets one row: RESULT (the camera's last result text) and OUTCOME\n"
    "(ok, or why not: NotConnected, Timeout, Refused(code), ConnectionLost, AuthFail,\n"
    "FileVersionInvalid, Aborted, NotInDeviceMap, InvalidParam, NotBack, Failed(code),\n"
    "with the step it ended at and '; rebooted' or '; reset' after a transfer).\n"
    "Ctrl-C or SIGTERM stops the run: nothing new is started, uploads are abandoned,\n"
    "cameras burning firmware finish their burn, then every row is printed. A second\n"
    "signal quits at once.\n"
    "Exit status: 0 every target succeeded, 1 a target failed or did not answer,\n"
    "2 bad usage or a file that fails its check, 130 after Ctrl-C (SIGINT), 143 after\n"
    "SIGTERM.\n";

// Builds the field list shown by 'camtally-cli apply KIND --help'. It is reached only through the
// apply entry's last table slot, which commandHelp() calls when it is set.
QString fieldsHelp()
{
    QString text = QStringLiteral("Fields per kind:\n");
    // The kinds come from applyKindNames() in its order, and each name is turned back into a
    // RecordKind so that its fields can be listed.
    for (const QString &kindName : applyKindNames()) {
        RecordKind kind;
        recordKindFromName(kindName, &kind);
        text += QStringLiteral("  %1:\n").arg(kindName);
        // A field width of -16 left-justifies the name and pads it with spaces to 16 columns, so a
        // field "name" is followed by 12 spaces before its value help. A longer name is not cut,
        // and its value help is simply pushed further right.
        for (const FieldInfo &f : recordFields(kind))
            text += QStringLiteral("    %1  %2\n").arg(QString::fromLatin1(f.name), -16).arg(fieldValueHelp(f));
    }
    return text;
}

// Each entry is aggregate-initialised by position, so the values must follow the member order of
// CliCommand. commandHelp() reads name, summary, usage, details, needsTargets and moreHelp from
// these positions. The table order is also the order of the command list in generalHelp().
std::vector<CliCommand> makeCommands()
{
    // Summaries carry no final stop because commandHelp() adds one. Details texts are either empty
    // or end with a newline. Only apply sets the last slot (its field help), and every other
    // command leaves it null.
    return {
        {"search", "list every camera that answers one search round", "", "", {}, {}, 0, 0, false,
         plainRunner(&runSearch), nullptr},
        {"status", "connect the cameras and show each one's connection status", "", "", {}, {}, 0, 0,
         false, plainRunner(&runStatus), nullptr},
        {"apply", "apply video, audio, osd, image, lamp, system, user or qwt settings",
         "KIND [--file SETTINGS.json] [NAME=VALUE...]",
         "Fields not given keep the program's default values. NAME is a record field;\n"
         "'camtally-cli apply KIND --help' lists the fields of KIND.\n",
         {"--file"}, {}, 1, -1, true, batchRunner(&BatchPlan::planApply), &fieldsHelp},
        {"set-ip", "set addresses: DHCP, one static address, or a range from a start",
         "dhcp | static ADDRESS | range START  [submask=M] [gateway=G] [dns=D] [lockDefault=0|1]",
         "static is for one camera; range gives the targets consecutive addresses from\n"
         "START in target order, up to .254 and never wrapping (too few addresses left:\n"
         "refused). Addresses, mask and gateway are checked before anything is sent: no\n"
         "0.0.0.0, multicast, broadcast, subnet network or broadcast address, a contiguous\n"
         "mask, a gateway on the address's subnet. Unset fields keep the default network\n"
         "record (mask 255.255.255.0, gateway 192.168.0.1, DNS 114.114.114.114).\n",
         {}, {}, 1, -1, true, batchRunner(&BatchPlan::planSetIp), nullptr},
        {"sync-time", "set the cameras' clocks to this computer's time", "", "", {}, {}, 0, 0, true,
         batchRunner(&BatchPlan::planSyncTime), nullptr},
        {"reboot", "reboot the cameras", "", "", {}, {}, 0, 0, true, batchRunner(&BatchPlan::planReboot), nullptr},
        {"reset", "factory reset", "--simple | --full", "", {}, {"--simple", "--full"}, 0, 0, true,
         batchRunner(&BatchPlan::planReset), nullptr},
        {"clear-custom", "erase customisation data", "[--reset]",
         "--reset  full reset after a successful erase\n", {}, {"--reset"}, 0, 0, true,
         batchRunner(&BatchPlan::planClearCustom), nullptr},
        {"login", "log the cameras in again with new credentials", "--new-password TEXT [--new-user NAME]",
         "The targets are reached with --user/--password, then logged in again with the\n"
         "new login (nothing is changed on the cameras). RESULT is the connection status\n"
         "after that login (ConnectSucceed, AuthFail, ...).\n",
         {"--new-user", "--new-password"}, {}, 0, 0, true, batchRunner(&BatchPlan::planLogin), nullptr},
        {"factory-test-mode", "switch every camera on the segment to factory-test mode", "--all [--mode N]",
         "The command is segment-wide: the camera library's LAN command names no camera,\n"
         "so every camera on the segment takes it whatever the targets. --all is required.\n"
         "--mode N  the mode value sent (default 1)\n", {"--mode"}, {}, 0, 0, true,
         batchRunner(&BatchPlan::planFactoryTestMode), nullptr},
        {"upgrade", "upgrade the firmware, with progress per camera", "FIRMWARE.rom [--reset] [--force]",
         "The file is checked before anything is sent. After the upgrade each camera is\n"
         "rebooted, or fully reset with --reset; search rounds then wait (within --timeout)\n"
         "until it answers again, and VERSION shows the version it reports. A camera that\n"
         "does not come back ends with NotBack. A camera that reports no second model\n"
         "passes every file's model check: upgrading it needs --force, and its row says\n"
         "it was forced.\n",
         {}, {"--reset", "--force"}, 1, 1, true, batchRunner(&BatchPlan::planUpgrade), nullptr},
        {"import", "import a configuration and/or customisation file",
         "[--config FILE] [--custom FILE] [--reset]",
         "Both files are checked before anything is sent; the customisation goes first.\n"
         "--reset  full reset after the import\n",
         {"--config", "--custom"}, {"--reset"}, 0, 0, true, batchRunner(&BatchPlan::planImport), nullptr},
        {"record", "record one camera's live stream into an MP4 file",
         "--seconds N --out FILE.mp4 [--stream main|sub] [--no-fragments]",
         "The targets must select exactly one camera. N is 1 to 3600.\n"
         "The file is a fragmented MP4, playable up to its last fragment (about one key\n"
         "frame interval) even when the recording is cut off; --no-fragments writes a plain\n"
         "MP4 instead, playable only once it is complete. A failed write (full disk, file\n"
         "size limit) ends the recording with exit status 1.\n",
         {"--seconds", "--out", "--stream"}, {"--no-fragments"}, 0, 0, true, recordRunner(), nullptr},
        {"urls", "show each camera's web and RTSP addresses", "", "", {}, {}, 0, 0, false,
         plainRunner(&runUrls), nullptr},
    };
}

} // namespace

// The table is built once, on the first call, and the initialisation of a function-local static is
// thread-safe in C++11. The reference returned here and the pointers from findCommand() therefore
// stay valid for the rest of the program.
const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands = makeCommands();
    return commands;
}

// A linear, case-sensitive, exact comparison against each entry's name. An unknown name gives
// nullptr, and with duplicate names only the first entry could ever be found.
const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &c : cliCommands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Commands are listed in table order, each name padded to 18 columns and followed by its summary.
// The global options and the exit text come after the list.
QString generalHelp()
{
    QString text = QStringLiteral("usage: camtally-cli [GLOBAL OPTIONS] COMMAND [ARGUMENTS]\n\n"
                                  "Sets up many IP cameras at once from scripts and production lines.\n\n"
                                  "Commands:\n");
    for (const CliCommand &c : cliCommands())
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(c.name), -18).arg(QString::fromLatin1(c.summary));
    text += QStringLiteral("\n") + QString::fromLatin1(kGlobalHelp) + QStringLiteral("\n") +
            QString::fromLatin1(kExitHelp) +
            QStringLiteral("\n'camtally-cli COMMAND --help' shows the help of one command.\n");
    return text;
}

// Assembles one command's help in this order: the usage line, the summary with a stop added, the
// details, the targets note, the extra help, then the same global and exit texts that
// generalHelp() prints.
QString commandHelp(const CliCommand &command)
{
    // A command with an empty usage still gets the space before it. For reboot this gives "usage:
    // camtally-cli [GLOBAL OPTIONS] reboot " followed by a blank line and "reboot the cameras.".
    QString text = QStringLiteral("usage: camtally-cli [GLOBAL OPTIONS] %1 %2\n\n%3.\n")
                       .arg(QString::fromLatin1(command.name), QString::fromLatin1(command.usage),
                            QString::fromLatin1(command.summary));
    // Testing the first character skips an empty details string. This needs a non-null pointer,
    // and every table entry gives at least "".
    if (*command.details)
        text += QStringLiteral("\n") + QString::fromLatin1(command.details);
    // Only commands whose table entry sets needsTargets (true for all but search, status and urls)
    // get the note on how to choose targets.
    if (command.needsTargets)
        text += QStringLiteral("\nNeeds targets: --all, --serial, --address or --model.\n");
    // Null for every command except apply, whose fieldsHelp() adds the field list after the
    // details.
    if (command.moreHelp)
        text += QStringLiteral("\n") + command.moreHelp();
    text += QStringLiteral("\n") + QString::fromLatin1(kGlobalHelp) + QStringLiteral("\n") +
            QString::fromLatin1(kExitHelp);
    return text;
}
