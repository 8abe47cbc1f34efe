/*
 * recordfields.cpp - the field table. Ranges and choices follow the parameter forms, so the
 * command line never sends a value the forms could not produce.
 */
#include "recordfields.h"

#include "devparams.h"
#include "valuetables.h"

namespace {

using namespace camvalues;

// Each macro builds a FieldInfo whose name is the member's own spelling (through #M) and whose
// offset is that member's place inside REC, so the table follows the record layout; INT_FIELD's LO
// and HI are inclusive bounds.
#define INT_FIELD(REC, M, LO, HI) {#M, offsetof(REC, M), FieldType::Int, LO, HI, {}, false}
// Choice fields leave min and max at 0 because the listed name/value pairs alone decide what is
// accepted: CHOICE_FIELD(..., {"PAL", 0}, {"NTSC", 1}) takes only 0 or 1.
#define CHOICE_FIELD(REC, M, ...) {#M, offsetof(REC, M), FieldType::Int, 0, 0, {__VA_ARGS__}, false}
#define BOOL_FIELD(REC, M) {#M, offsetof(REC, M), FieldType::Bool, 0, 1, {}, false}
// For text the max slot holds the whole member size in bytes, terminator included, which is why
// fieldValueHelp reports max - 1 as the usable length.
#define TEXT_FIELD(REC, M, SECRET) {#M, offsetof(REC, M), FieldType::Text, 0, sizeof(REC::M), {}, SECRET}
#define IP_FIELD(REC, M) {#M, offsetof(REC, M), FieldType::Ipv4, 0, 0, {}, false}

// A field whose values are one of the value tables of the engine, in the table's order,
// each named by the command line's word for it.
#define TABLE_FIELD(REC, M, TABLE, WORDS) \
    {#M, offsetof(REC, M), FieldType::Int, 0, 0, choicesOf(Table::TABLE, WORDS), false}

// Keeps only the words whose value the engine's table lists, in the table's order rather than the
// words' order: if the table yields 1080P then 720P, the result is {"1080P"}, {"720P"}. A table
// value with no word and a word with no table value are both dropped.
std::vector<FieldChoice> choicesOf(Table table, const std::vector<FieldChoice> &words)
{
    std::vector<FieldChoice> out;
    for (const int32_t value : values(table))
        for (const FieldChoice &w : words)
            if (w.value == value)
                out.push_back(w);
    return out;
}

// The command line's words for the values of the engine's tables.
const std::vector<FieldChoice> kResolutionWords = {
    {"AppDefault", ResolutionAppDefault}, {"352*288", Resolution352x288}, {"640*360", Resolution640x360},
    {"640*480", Resolution640x480},       {"704*576", Resolution704x576}, {"720P", Resolution720P},
    {"1080P", Resolution1080P},           {"3MP", Resolution3MP},         {"2K", Resolution2K},
    {"5MP", Resolution5MP},               {"4K", Resolution4K},           {"800*448", Resolution800x448}};
// The time and channel position fields share these words through the OsdPosition table.
const std::vector<FieldChoice> kPositionWords = {
    {"LeftTop", OsdLeftTop}, {"LeftBottom", OsdLeftBottom}, {"RightTop", OsdRightTop}, {"RightBottom", OsdRightBottom}};
const std::vector<FieldChoice> kDateWords = {
    {"YYYY-MM-DD", DateYearMonthDayDash}, {"YYYY/MM/DD", DateYearMonthDaySlash}, {"MM-DD-YYYY", DateMonthDayYearDash},
    {"MM/DD/YYYY", DateMonthDayYearSlash}, {"DD-MM-YYYY", DateDayMonthYearDash}, {"DD/MM/YYYY", DateDayMonthYearSlash}};
const std::vector<FieldChoice> kTimeWords = {{"12-hour", Time12Hour}, {"24-hour", Time24Hour}};
const std::vector<FieldChoice> kLanguageWords = {
    {"SimplifiedChinese", LanguageSimplifiedChinese}, {"English", LanguageEnglish},
    {"Korean", LanguageKorean},   {"TraditionalChinese", LanguageTraditionalChinese},
    {"Russian", LanguageRussian}, {"Turkish", LanguageTurkish}};

// The order of each field list is the order fieldNameList prints the names and findField searches
// them.
const std::vector<FieldInfo> kVideo = {
    TABLE_FIELD(DevVideoPara, mainResolution, MainResolution, kResolutionWords),
    TABLE_FIELD(DevVideoPara, subResolution, SubResolution, kResolutionWords),
    CHOICE_FIELD(DevVideoPara, codec, {"H.264", 0}, {"H.265", 1}),
    BOOL_FIELD(DevVideoPara, lockDefault),
};

const std::vector<FieldInfo> kAudio = {
    BOOL_FIELD(DevAudioPara, enable),
    INT_FIELD(DevAudioPara, inputVolume, 0, 100),
    INT_FIELD(DevAudioPara, outputVolume, 0, 100),
    BOOL_FIELD(DevAudioPara, lockDefault),
};

const std::vector<FieldInfo> kOsd = {
    BOOL_FIELD(DevOSDPara, enable),
    BOOL_FIELD(DevOSDPara, timeEnable),
    TABLE_FIELD(DevOSDPara, timePosition, OsdPosition, kPositionWords),
    TABLE_FIELD(DevOSDPara, dateFormat, DateFormat, kDateWords),
    TABLE_FIELD(DevOSDPara, timeFormat, TimeFormat, kTimeWords),
    BOOL_FIELD(DevOSDPara, showWeek),
    BOOL_FIELD(DevOSDPara, channelEnable),
    TABLE_FIELD(DevOSDPara, channelPosition, OsdPosition, kPositionWords),
    TEXT_FIELD(DevOSDPara, channelText, false),
    BOOL_FIELD(DevOSDPara, lockDefault),
};

const std::vector<FieldInfo> kImage = {
    BOOL_FIELD(DevImagePara, flip),
    BOOL_FIELD(DevImagePara, mirror),
    CHOICE_FIELD(DevImagePara, videoFormat, {"PAL", 0}, {"NTSC", 1}),
    BOOL_FIELD(DevImagePara, lockDefault),
};

const std::vector<FieldInfo> kLamp = {
    CHOICE_FIELD(DevLampPara, lampType, {"InfraredLight", 0}, {"WhiteLight", 1}, {"DualLight", 2}),
    CHOICE_FIELD(DevLampPara, dayNightSwitch, {"Photoresistor", 0}, {"SceneBrightness", 1}),
    BOOL_FIELD(DevLampPara, lockDefault),
};

// The time-zone bounds come from the engine's value tables rather than literal numbers.
const std::vector<FieldInfo> kSystem = {
    TABLE_FIELD(DevSystemPara, language, Language, kLanguageWords),
    INT_FIELD(DevSystemPara, timeZone, kTimeZoneFirst, kTimeZoneLast),
    TEXT_FIELD(DevSystemPara, deviceModel, false),
    BOOL_FIELD(DevSystemPara, lockDefault),
};

// The password is flagged secret so its value is never echoed; the user name is not.
const std::vector<FieldInfo> kUser = {
    TEXT_FIELD(DevAccountPara, userName, false),
    TEXT_FIELD(DevAccountPara, password, true),
    BOOL_FIELD(DevAccountPara, lockDefault),
};

const std::vector<FieldInfo> kQwt = {
    BOOL_FIELD(DevQWTPara, enable),
    BOOL_FIELD(DevQWTPara, ipAdaptive),
    BOOL_FIELD(DevQWTPara, lockDefault),
};

// The net record belongs to set-ip, so applyKindNames leaves it out of the apply command's kinds.
const std::vector<FieldInfo> kNet = {
    CHOICE_FIELD(DevNetPara, mode, {"dhcp", 0}, {"static", 1}, {"range", 2}),
    BOOL_FIELD(DevNetPara, dhcp),
    IP_FIELD(DevNetPara, address),
    IP_FIELD(DevNetPara, submask),
    IP_FIELD(DevNetPara, gateway),
    IP_FIELD(DevNetPara, dns),
    BOOL_FIELD(DevNetPara, lockDefault),
};

// Ties a record kind to its command-line name, the size in bytes of its record and its field list.
struct KindInfo {
    RecordKind kind;
    const char *name;
    size_t size;
    const std::vector<FieldInfo> *fields;
};

// Every RecordKind value has exactly one row here, so the lookups below always find their kind.
// The row order is also the order in which applyKindNames lists the names.
const KindInfo kKinds[] = {
    {RecordKind::Video, "video", sizeof(DevVideoPara), &kVideo},
    {RecordKind::Audio, "audio", sizeof(DevAudioPara), &kAudio},
    {RecordKind::Osd, "osd", sizeof(DevOSDPara), &kOsd},
    {RecordKind::Image, "image", sizeof(DevImagePara), &kImage},
    {RecordKind::Lamp, "lamp", sizeof(DevLampPara), &kLamp},
    {RecordKind::System, "system", sizeof(DevSystemPara), &kSystem},
    {RecordKind::User, "user", sizeof(DevAccountPara), &kUser},
    {RecordKind::Qwt, "qwt", sizeof(DevQWTPara), &kQwt},
    {RecordKind::Net, "net", sizeof(DevNetPara), &kNet},
};

// Linear search over the rows. Because each declared kind appears in kKinds, the fallback to the
// video row is not reached for any of them.
const KindInfo &kindInfo(RecordKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

} // namespace

// Yields video, audio, osd, image, lamp, system, user, qwt, in that order.
QStringList applyKindNames()
{
    QStringList names;
    for (const KindInfo &k : kKinds)
        if (k.kind != RecordKind::Net)
            names << QString::fromLatin1(k.name);
    return names;
}

// Exact, case-sensitive match against the kind names, so "Video" is rejected; *kind is written
// only on success.
bool recordKindFromName(const QString &name, RecordKind *kind)
{
    for (const KindInfo &k : kKinds) {
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

QString recordKindName(RecordKind kind) { return QString::fromLatin1(kindInfo(kind).name); }

size_t recordSize(RecordKind kind) { return kindInfo(kind).size; }

const std::vector<FieldInfo> &recordFields(RecordKind kind) { return *kindInfo(kind).fields; }

// The pointer points into a table that lives for the whole program, so callers may keep it.
const FieldInfo *findField(RecordKind kind, const QString &name)
{
    for (const FieldInfo &f : recordFields(kind))
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

QString fieldNameList(RecordKind kind)
{
    QStringList names;
    for (const FieldInfo &f : recordFields(kind))
        names << QString::fromLatin1(f.name);
    return names.join(QLatin1String(", "));
}

// Int falls through to the range-or-choices listing below, where a non-empty choice list takes the
// place of min and max.
QString fieldValueHelp(const FieldInfo &field)
{
    switch (field.type) {
    case FieldType::Bool:
        return QStringLiteral("0 or 1 (true/false)");
    case FieldType::Text:
        return QStringLiteral("text, up to %1 bytes").arg(field.max - 1);
    case FieldType::Ipv4:
        return QStringLiteral("IPv4 address");
    case FieldType::Int:
        break;
    }
    if (field.choices.empty())
        return QStringLiteral("%1-%2").arg(field.min).arg(field.max);
    QStringList parts;
    for (const FieldChoice &c : field.choices)
        parts << QStringLiteral("%1 (%2)").arg(c.value).arg(QString::fromLatin1(c.name));
    return parts.join(QLatin1String(", "));
}
