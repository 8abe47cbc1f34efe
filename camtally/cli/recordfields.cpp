/*
 * recordfields.cpp - the field table. Ranges and choices follow the parameter forms, so the
 * command line never sends a value the forms could not produce.
 */
#include "recordfields.h"

#include "devparams.h"

namespace {

#define INT_FIELD(REC, M, LO, HI) {#M, offsetof(REC, M), FieldType::Int, LO, HI, {}, false}
#define CHOICE_FIELD(REC, M, ...) {#M, offsetof(REC, M), FieldType::Int, 0, 0, {__VA_ARGS__}, false}
#define BOOL_FIELD(REC, M) {#M, offsetof(REC, M), FieldType::Bool, 0, 1, {}, false}
#define TEXT_FIELD(REC, M, SECRET) {#M, offsetof(REC, M), FieldType::Text, 0, sizeof(REC::M), {}, SECRET}
#define IP_FIELD(REC, M) {#M, offsetof(REC, M), FieldType::Ipv4, 0, 0, {}, false}

const std::vector<FieldChoice> kPositions = {
    {"LeftTop", 0}, {"LeftBottom", 1}, {"RightTop", 2}, {"RightBottom", 3}};

const std::vector<FieldInfo> kVideo = {
    CHOICE_FIELD(DevVideoPara, mainResolution, {"AppDefault", 0}, {"720P", 5}, {"1080P", 6},
                 {"3MP", 7}, {"2K", 8}, {"5MP", 9}, {"4K", 10}),
    CHOICE_FIELD(DevVideoPara, subResolution, {"AppDefault", 0}, {"352*288", 1}, {"640*360", 2},
                 {"640*480", 3}, {"704*576", 4}, {"800*448", 11}),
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
    {"timePosition", offsetof(DevOSDPara, timePosition), FieldType::Int, 0, 0, kPositions, false},
    CHOICE_FIELD(DevOSDPara, dateFormat, {"YYYY-MM-DD", 0}, {"YYYY/MM/DD", 1}, {"MM-DD-YYYY", 2},
                 {"MM/DD/YYYY", 3}, {"DD-MM-YYYY", 4}, {"DD/MM/YYYY", 5}),
    CHOICE_FIELD(DevOSDPara, timeFormat, {"12-hour", 0}, {"24-hour", 1}),
    BOOL_FIELD(DevOSDPara, showWeek),
    BOOL_FIELD(DevOSDPara, channelEnable),
    {"channelPosition", offsetof(DevOSDPara, channelPosition), FieldType::Int, 0, 0, kPositions, false},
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

const std::vector<FieldInfo> kSystem = {
    CHOICE_FIELD(DevSystemPara, language, {"SimplifiedChinese", 0}, {"English", 1}, {"Korean", 2},
                 {"TraditionalChinese", 3}, {"Russian", 4}, {"Turkish", 12}),
    INT_FIELD(DevSystemPara, timeZone, 0, 33),
    TEXT_FIELD(DevSystemPara, deviceModel, false),
    BOOL_FIELD(DevSystemPara, lockDefault),
};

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

const std::vector<FieldInfo> kNet = {
    CHOICE_FIELD(DevNetPara, mode, {"dhcp", 0}, {"static", 1}, {"range", 2}),
    BOOL_FIELD(DevNetPara, dhcp),
    IP_FIELD(DevNetPara, address),
    IP_FIELD(DevNetPara, submask),
    IP_FIELD(DevNetPara, gateway),
    IP_FIELD(DevNetPara, dns),
    BOOL_FIELD(DevNetPara, lockDefault),
};

struct KindInfo {
    RecordKind kind;
    const char *name;
    size_t size;
    const std::vector<FieldInfo> *fields;
};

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

const KindInfo &kindInfo(RecordKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

} // namespace

QStringList applyKindNames()
{
    QStringList names;
    for (const KindInfo &k : kKinds)
        if (k.kind != RecordKind::Net)
            names << QString::fromLatin1(k.name);
    return names;
}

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
