// Argument parsing and validation for camfile.
#include "camfile_options.h"

#include <cerrno>
#include <cstdlib>

namespace camfile {

namespace {

// Pairs each word accepted after --corrupt with its fault; Corruption::None has no entry, so it is
// only ever the default and can't be named on the command line.
struct NamedCorruption {
    const char *name;
    Corruption corruption;
};

constexpr NamedCorruption kCorruptions[] = {
    {"magic", Corruption::Magic},
    {"crc", Corruption::Crc},
    {"crc-zero", Corruption::CrcZero},
    {"device-type", Corruption::DeviceType},
    {"text-empty", Corruption::TextEmpty},
    {"value-zero", Corruption::ValueZero},
    {"scramble-flag", Corruption::ScrambleFlag},
    {"model-empty", Corruption::ModelEmpty},
    {"partition", Corruption::Partition},
    {"length-zero", Corruption::LengthZero},
    {"size", Corruption::Size},
    {"payload", Corruption::Payload},
    {"short-header", Corruption::ShortHeader},
};

// Sets kind only for one of the three known words; on any other word kind is left as it was and
// false is returned.
bool parseKind(const std::string &word, lxzepl::FileKind &kind)
{
    if (word == "firmware")
        kind = lxzepl::FileKind::Firmware;
    else if (word == "config")
        kind = lxzepl::FileKind::Config;
    else if (word == "custom")
        kind = lxzepl::FileKind::Custom;
    else
        return false;
    return true;
}

bool parseUnsigned(const char *text, unsigned long long max, unsigned long long &out)
{
    // Requiring a leading digit rejects input that strtoull would otherwise take, such as a sign,
    // leading spaces or an empty string: "-1" would wrap to a huge value.
    if (text[0] < '0' || text[0] > '9')
        return false;
    // errno must be cleared first, because strtoull only sets it on overflow (ERANGE) and never
    // resets it.
    errno = 0;
    char *end = nullptr;
    // Base 0 takes the C prefixes, so "0x10" gives 16, "010" gives 8 and "10" gives 10.
    out = std::strtoull(text, &end, 0);
    // The whole text must be consumed: "12k" stops at 'k' and fails, as does any value above max.
    return errno == 0 && *end == '\0' && out <= max;
}

bool parseCorruption(const std::string &word, Corruption &corruption)
{
    // Linear scan of the name table; the first exact, case-sensitive match wins, and on no match
    // corruption is left untouched.
    for (const NamedCorruption &c : kCorruptions) {
        if (word == c.name) {
            corruption = c.corruption;
            return true;
        }
    }
    return false;
}

// Checks that hold across options; fields are zero-terminated in fixed widths.
bool validate(const Options &o, bool haveRandom, std::string &error)
{
    const bool firmware = o.kind == lxzepl::FileKind::Firmware;
    // Checks run in order and only the first one that fails sets error, so the user sees one
    // reason at a time; error must arrive empty for the final test to mean success.
    if (o.model.empty() || o.out.empty())
        error = "--model and --out are required";
    else if (o.model.size() > 15)
        error = "--model takes at most 15 characters";
    else if (o.text.empty() || o.text.size() > 15)
        error = "--text takes 1 to 15 characters";
    else if (o.partition.empty() || o.partition.size() > 7)
        error = "--partition takes 1 to 7 characters";
    else if (o.value == 0)
        error = "--value must be non-zero (use --corrupt value-zero)";
    else if (!o.payloadPath.empty() && haveRandom)
        error = "--payload and --random-bytes exclude each other";
    else if (o.payloadPath.empty() && o.randomBytes == 0)
        error = "--random-bytes must be at least 1 (use --corrupt length-zero)";
    else if (o.plain && o.kind != lxzepl::FileKind::Config)
        error = "--plain is for config files only (use --corrupt scramble-flag)";
    else if (!firmware && (o.corruption == Corruption::TextEmpty ||
                           o.corruption == Corruption::Partition))
        error = "--corrupt text-empty and partition are for firmware files only";
    return error.empty();
}

// Stores the value of one option taking a value; false when the flag or value is bad.
bool applyOption(const std::string &flag, const char *value, Options &o, bool &haveRandom)
{
    // The numeric branch parses the value before the flag is known, so an unknown flag falls
    // through to the last else and fails whether or not its value is a number.
    unsigned long long number = 0;
    if (flag == "--model")
        o.model = value;
    else if (flag == "--out")
        o.out = value;
    else if (flag == "--payload")
        o.payloadPath = value;
    else if (flag == "--partition")
        o.partition = value;
    else if (flag == "--text")
        o.text = value;
    else if (flag == "--corrupt")
        return parseCorruption(value, o.corruption);
    else if (!parseUnsigned(value, 0xFFFFFFFFull, number))
        return false;
    else if (flag == "--random-bytes") {
        // haveRandom records that --random-bytes was given, which validate needs to reject it next
        // to --payload; the default of 1024 alone can't tell the two apart.
        haveRandom = true;
        // A value of 0 parses here but is refused later by validate; since the parse is capped at
        // 0xFFFFFFFF, this cast and the uint32_t casts below lose nothing.
        o.randomBytes = static_cast<size_t>(number);
    } else if (flag == "--seed")
        o.seed = static_cast<uint32_t>(number);
    else if (flag == "--value")
        o.value = static_cast<uint32_t>(number);
    else
        return false;
    return true;
}

} // namespace

const char *usageText()
{
    return "usage: camfile firmware|config|custom --model M --out FILE\n"
           "               [--payload FILE | --random-bytes N [--seed S]]\n"
           "               [--partition uboot|kernel|rootfs|appfs|flash] [--text T] [--value N]\n"
           "               [--plain] [--corrupt KIND]\n"
           "  --plain    config only: store the payload unscrambled (scramble flag 0)\n"
           "  --corrupt  magic, crc, crc-zero, device-type, text-empty, value-zero,\n"
           "             scramble-flag, model-empty, partition, length-zero, size, payload,\n"
           "             short-header\n";
}

bool parseOptions(int argc, char **argv, Options &o, std::string &error)
{
    // argv[1] must be the file kind; flags start at argv[2].
    if (argc < 2 || !parseKind(argv[1], o.kind)) {
        error = "first argument must be firmware, config or custom";
        return false;
    }
    bool haveRandom = false;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        // --plain is the only flag that takes no value; every other flag consumes the next
        // argument.
        if (flag == "--plain") {
            o.plain = true;
        } else if (i + 1 >= argc) {
            error = "missing value after " + flag;
            return false;
        } else if (!applyOption(flag, argv[i + 1], o, haveRandom)) {
            error = "bad option or value: " + flag + " " + argv[i + 1];
            return false;
        } else {
            // Skips the value just used. A repeated flag simply overwrites the earlier value, so
            // the last one wins.
            ++i;
        }
    }
    // Cross-option rules run only after every flag has been read, so the order of flags on the
    // command line doesn't matter.
    return validate(o, haveRandom, error);
}

} // namespace camfile
