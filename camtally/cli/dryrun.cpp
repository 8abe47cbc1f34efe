/*
 * dryrun.cpp - the rows of --dry-run.
 */
#include "dryrun.h"

#include <QStringList>
#include <cstring>

#include "batchplan.h"
#include "ipv4.h"
#include "paramrecord.h"
#include "resulttable.h"

namespace {

// "V1.6.57" -> {1, 6, 57}; numbers that are not there count as 0.
QList<int> versionNumbers(const QString &version)
{
    // A version without the leading V becomes an empty string whose single empty part counts as 0,
    // so it reads as {0, 0, 0}; only the first three dot-separated parts are used, and parts that
    // are not numbers also count as 0.
    QList<int> numbers;
    const QString digits = version.startsWith(QLatin1Char('V')) ? version.mid(1) : QString();
    for (const QString &part : digits.split(QLatin1Char('.')).mid(0, 3))
        numbers << part.toInt();
    while (numbers.size() < 3)
        numbers << 0;
    return numbers;
}

QString fieldText(const ParamRecord &record, const FieldInfo &field)
{
    // Secret fields are masked before their value is read, so a dry run never prints them.
    if (field.secret)
        return QStringLiteral("********");
    const QString name = QString::fromLatin1(field.name);
    switch (field.type) {
    case FieldType::Ipv4: return ipv4ToText(record.ipv4Value(name));
    case FieldType::Text: return record.textValue(name);
    case FieldType::Bool:
    case FieldType::Int: break;
    }
    // Bool and Int fields share this path: a value with a named choice prints that name, and any
    // other value prints its number, e.g. 7 with no matching choice prints 7.
    const int32_t value = record.intValue(name);
    for (const FieldChoice &c : field.choices)
        if (c.value == value)
            return QString::fromLatin1(c.name);
    return QString::number(value);
}

} // namespace

int transferChunkBytes(const QString &softwareVersion)
{
    const QList<int> v = versionNumbers(softwareVersion);
    // Compares major, then minor, then patch against 1.6.57: "V1.6.56" is below and gets 4096,
    // while "V1.6.57" and "V2.0" are not below and get 32768.
    const bool below = v[0] != 1 ? v[0] < 1 : v[1] != 6 ? v[1] < 6 : v[2] < 57;
    return below ? 4096 : 32768;
}

QString describeRecordValues(const ParamRecord &record)
{
    QStringList words;
    for (const FieldInfo &f : recordFields(record.kind()))
        words << QStringLiteral("%1=%2").arg(QString::fromLatin1(f.name), fieldText(record, f));
    return words.join(QLatin1Char(' '));
}

int printDryRun(const std::vector<PlannedCommand> &commands, const CliOptions &options)
{
    ResultTable table({"serial", "address", "send"}, {"SERIAL", "ADDRESS", "WOULD SEND"});
    for (const PlannedCommand &c : commands)
        table.addRow({c.serial, c.address, c.sent});
    table.print(options.format);
    return 0;
}
