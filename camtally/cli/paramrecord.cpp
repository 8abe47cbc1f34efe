/*
 * paramrecord.cpp - parsing of settings values into a record through the field table.
 */
#include "paramrecord.h"

#include <cjson/cJSON.h>
#include <cmath>

#include "defaultparams.h"
#include "devparams.h"
#include "ipv4.h"

namespace {

// Points at the member of defaults for the kind; fromDefaults copies recordSize(kind) bytes from
// it, so each member must be at least that large. A kind outside the switch gives nullptr.
const void *defaultRecord(RecordKind kind, const DefaultParams &d)
{
    switch (kind) {
    case RecordKind::Video: return &d.video;
    case RecordKind::Audio: return &d.audio;
    case RecordKind::Osd: return &d.osd;
    case RecordKind::Image: return &d.image;
    case RecordKind::Lamp: return &d.lamp;
    case RecordKind::System: return &d.system;
    case RecordKind::User: return &d.account;
    case RecordKind::Qwt: return &d.qwt;
    case RecordKind::Net: return &d.net;
    }
    return nullptr;
}

bool parseBool(const QString &text, int32_t *value)
{
    // Matched without case: 1, true, on and yes give 1, while 0, false, off and no give 0; on any
    // other text *value is left unchanged.
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on") ||
        t == QLatin1String("yes")) {
        *value = 1;
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("off") ||
        t == QLatin1String("no")) {
        *value = 0;
        return true;
    }
    return false;
}

// A choice by name (case-insensitive) or by number.
bool parseInt(const FieldInfo &field, const QString &text, int32_t *value, QString *error)
{
    const QString name = QString::fromLatin1(field.name);
    for (const FieldChoice &c : field.choices) {
        if (text.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            *value = c.value;
            return true;
        }
    }
    bool ok = false;
    // Numbers are decimal and may have surrounding spaces; choice names are tried first and must
    // match exactly apart from case.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        *error = QStringLiteral("field %1: '%2' is not a number (accepted: %3)")
                     .arg(name, text.left(40), fieldValueHelp(field));
        return false;
    }
    // A field with choices accepts only their values and ignores min and max; a field without
    // choices accepts min..max inclusive. E.g. with choices off=0 and on=1, "ON" gives 1, "1"
    // gives 1, and "2" is out of range.
    bool valid = field.choices.empty() ? (v >= field.min && v <= field.max) : false;
    for (const FieldChoice &c : field.choices)
        valid = valid || c.value == v;
    if (!valid) {
        *error = QStringLiteral("field %1: %2 is out of range (accepted: %3)")
                     .arg(name)
                     .arg(v)
                     .arg(fieldValueHelp(field));
        return false;
    }
    *value = v;
    return true;
}

} // namespace

// bytes_ is sized to the kind's record, and every field offset from the table must fall inside it.
ParamRecord::ParamRecord(RecordKind kind)
    : kind_(kind), bytes_(static_cast<int>(recordSize(kind)), '\0')
{
}

ParamRecord ParamRecord::fromDefaults(RecordKind kind, const DefaultParams &defaults)
{
    ParamRecord r(kind);
    std::memcpy(r.bytes_.data(), defaultRecord(kind, defaults), recordSize(kind));
    return r;
}

bool ParamRecord::setWord(const QString &word, QString *error)
{
    const int eq = word.indexOf(QLatin1Char('='));
    // eq <= 0 refuses both a word without '=' and one with an empty name such as "=5"; the split
    // is at the first '=', so "a=b=c" sets a to "b=c", and "a=" passes an empty value.
    if (eq <= 0) {
        *error = QStringLiteral("expected NAME=VALUE, got '%1'").arg(word.left(40));
        return false;
    }
    return setField(word.left(eq), word.mid(eq + 1), error);
}

bool ParamRecord::setField(const QString &name, const QString &value, QString *error)
{
    // Unknown names are refused with the list of the kind's fields.
    const FieldInfo *field = findField(kind_, name);
    if (!field) {
        *error = QStringLiteral("unknown field '%1' for %2 (fields: %3)")
                     .arg(name.left(40), recordKindName(kind_), fieldNameList(kind_));
        return false;
    }
    return store(*field, value, error);
}

bool ParamRecord::store(const FieldInfo &field, const QString &value, QString *error)
{
    const QString name = QString::fromLatin1(field.name);
    // Bool and Int values are parsed into v and written after the switch; Ipv4 and Text write
    // their own bytes and return.
    int32_t v = 0;
    switch (field.type) {
    case FieldType::Bool:
        if (!parseBool(value, &v)) {
            *error = QStringLiteral("field %1: '%2' is not 0 or 1 (true/false)").arg(name, value.left(40));
            return false;
        }
        break;
    case FieldType::Int:
        if (!parseInt(field, value, &v, error))
            return false;
        break;
    case FieldType::Ipv4: {
        if (!isIPv4(value)) {
            *error = QStringLiteral("field %1: '%2' is not an IPv4 address").arg(name, value.left(40));
            return false;
        }
        const uint32_t address = ipv4FromText(value);
        std::memcpy(at(field), &address, sizeof address);
        return true;
    }
    case FieldType::Text: {
        const QByteArray utf8 = value.toUtf8();
        // A text needs one spare byte for its end: with max 32, at most 31 UTF-8 bytes are taken.
        if (utf8.size() >= field.max) {
            *error = QStringLiteral("field %1: text longer than %2 bytes").arg(name).arg(field.max - 1);
            return false;
        }
        copyTextField(at(field), static_cast<size_t>(field.max), value);
        return true;
    }
    }
    std::memcpy(at(field), &v, sizeof v);
    return true;
}

bool ParamRecord::setJson(const QByteArray &text, QString *error)
{
    cJSON *root = cJSON_ParseWithLength(text.constData(), static_cast<size_t>(text.size()));
    if (!root || !cJSON_IsObject(root)) {
        *error = QStringLiteral("the settings file is not a JSON object");
        cJSON_Delete(root);
        return false;
    }
    // Members are applied in order and the loop stops at the first error; the saved bytes then
    // undo every member applied before it.
    const QByteArray saved = bytes_;
    bool ok = true;
    for (const cJSON *item = root->child; item && ok; item = item->next)
        ok = setJsonMember(item, error);
    cJSON_Delete(root);
    if (!ok)
        bytes_ = saved;
    return ok;
}

bool ParamRecord::setJsonMember(const cJSON *item, QString *error)
{
    const QString name = QString::fromUtf8(item->string ? item->string : "");
    const FieldInfo *field = findField(kind_, name);
    if (!field)
        return setField(name, QString(), error); // the unknown-field message
    // A JSON string is parsed exactly like the value of a word, for every field type.
    if (cJSON_IsString(item))
        return store(*field, QString::fromUtf8(item->valuestring), error);
    // true and false are given to Bool and Int fields as 1 and 0; for an Int field they must then
    // pass the range or choice check.
    if (cJSON_IsBool(item) && field->type != FieldType::Text && field->type != FieldType::Ipv4)
        return store(*field, cJSON_IsTrue(item) ? QStringLiteral("1") : QStringLiteral("0"), error);
    if (cJSON_IsNumber(item) && (field->type == FieldType::Int || field->type == FieldType::Bool)) {
        const double d = item->valuedouble;
        // Only finite whole numbers whose magnitude is below 2^31 are passed on as text: 3.0
        // becomes "3", while 2.5 and -2147483648 are refused here.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483648.0)
            return store(*field, QString::number(static_cast<long long>(d)), error);
        *error = QStringLiteral("field %1: not a whole number").arg(name);
        return false;
    }
    *error = QStringLiteral("field %1: wrong JSON type (accepted: %2)").arg(name, fieldValueHelp(*field));
    return false;
}

QVariant ParamRecord::toVariant() const
{
    switch (kind_) {
    // as<T> copies sizeof(T) bytes, so each type here must fit within the kind's record size.
    case RecordKind::Video: return QVariant::fromValue(as<DevVideoPara>());
    case RecordKind::Audio: return QVariant::fromValue(as<DevAudioPara>());
    case RecordKind::Osd: return QVariant::fromValue(as<DevOSDPara>());
    case RecordKind::Image: return QVariant::fromValue(as<DevImagePara>());
    case RecordKind::Lamp: return QVariant::fromValue(as<DevLampPara>());
    case RecordKind::System: return QVariant::fromValue(as<DevSystemPara>());
    case RecordKind::User: return QVariant::fromValue(as<DevAccountPara>());
    case RecordKind::Qwt: return QVariant::fromValue(as<DevQWTPara>());
    case RecordKind::Net: return QVariant::fromValue(as<DevNetPara>());
    }
    return QVariant();
}

int32_t ParamRecord::intValue(const QString &name) const
{
    int32_t v = 0;
    // An unknown name reads as 0; the field's type is not checked, so the first four bytes of any
    // field are read.
    if (const FieldInfo *f = findField(kind_, name))
        std::memcpy(&v, at(*f), sizeof v);
    return v;
}

uint32_t ParamRecord::ipv4Value(const QString &name) const
{
    // The same four bytes as intValue, reinterpreted as unsigned.
    return static_cast<uint32_t>(intValue(name));
}

QString ParamRecord::textValue(const QString &name) const
{
    const FieldInfo *f = findField(kind_, name);
    // Empty for unknown names and for fields that are not Text.
    return f && f->type == FieldType::Text ? textField(at(*f), static_cast<size_t>(f->max)) : QString();
}

void ParamRecord::setIntValue(const QString &name, int32_t value)
{
    // Writes without range or choice checks; unknown names are ignored.
    if (const FieldInfo *f = findField(kind_, name))
        std::memcpy(at(*f), &value, sizeof value);
}

void ParamRecord::setIpv4Value(const QString &name, uint32_t value)
{
    setIntValue(name, static_cast<int32_t>(value));
}
