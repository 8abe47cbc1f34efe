/*
 * recordfields.h - the table of settings fields the command line can set, per record kind:
 * each field's name (the record member's name), where it sits, its type and the values it
 * accepts. The parsers of ParamRecord read and write records only through this table.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class RecordKind { Video, Audio, Osd, Image, Lamp, System, User, Qwt, Net };

enum class FieldType {
    Int,  // 32-bit signed, within [min, max] or one of the named choices
    Bool, // 0 or 1
    Text, // zero-terminated UTF-8 in a fixed field of `size` bytes
    Ipv4  // 32-bit unsigned, first octet in the most significant byte
};

struct FieldChoice {
    const char *name;
    int32_t value;
};

struct FieldInfo {
    const char *name;
    size_t offset;
    FieldType type;
    int32_t min;    // Int only
    int32_t max;    // Int only; Text: the field size in bytes
    std::vector<FieldChoice> choices; // Int: when not empty, the only values accepted
    bool secret;    // never echo the value (passwords)
};

// The kinds the apply command takes ("video", "audio", ...); "net" is set-ip's own.
QStringList applyKindNames();
bool recordKindFromName(const QString &name, RecordKind *kind);
QString recordKindName(RecordKind kind);
size_t recordSize(RecordKind kind);

const std::vector<FieldInfo> &recordFields(RecordKind kind);
// Null when the kind has no field of that name (exact, case-sensitive).
const FieldInfo *findField(RecordKind kind, const QString &name);
// "mainResolution, subResolution, codec, lockDefault".
QString fieldNameList(RecordKind kind);
// What a field accepts, for help texts: "0-100", "0 (H.264), 1 (H.265)", "text, up to 63 bytes".
QString fieldValueHelp(const FieldInfo &field);
