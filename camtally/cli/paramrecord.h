/*
 * paramrecord.h - one settings record being put together on the command line: it starts as
 * the program's default record and takes values from a JSON object and from key=value
 * words, each checked against the field table. Errors name the field and what it accepts,
 * never a secret value.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstring>

#include "recordfields.h"

struct DefaultParams;
struct cJSON;

class ParamRecord {
public:
    // An all-zero record of the kind.
    explicit ParamRecord(RecordKind kind);
    // A copy of the kind's default record.
    static ParamRecord fromDefaults(RecordKind kind, const DefaultParams &defaults);

    RecordKind kind() const { return kind_; }

    // "name=value"; false with *error when the word, field or value is not accepted.
    bool setWord(const QString &word, QString *error);
    // A JSON object whose members are field names; the record is unchanged on error.
    bool setJson(const QByteArray &text, QString *error);
    bool setField(const QString &name, const QString &value, QString *error);

    // The record in a QVariant of its registered type, as the apply actions send it.
    QVariant toVariant() const;

    int32_t intValue(const QString &name) const;
    uint32_t ipv4Value(const QString &name) const;
    QString textValue(const QString &name) const;
    void setIntValue(const QString &name, int32_t value);
    void setIpv4Value(const QString &name, uint32_t value);

    template <class T> T as() const
    {
        T record;
        std::memcpy(&record, bytes_.constData(), sizeof record);
        return record;
    }

private:
    bool setJsonMember(const cJSON *item, QString *error);
    bool store(const FieldInfo &field, const QString &value, QString *error);
    char *at(const FieldInfo &field) { return bytes_.data() + field.offset; }
    const char *at(const FieldInfo &field) const { return bytes_.constData() + field.offset; }

    RecordKind kind_;
    QByteArray bytes_;
};
