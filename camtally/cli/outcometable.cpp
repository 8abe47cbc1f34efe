/*
 * outcometable.cpp - outcome rows in the three output formats.
 */
#include "outcometable.h"

#include <QJsonObject>

#include "ipv4.h"

namespace {

ResultTable makeTable(bool withVersion)
{
    // The OUTCOME text is for people; JSON readers get its parts as members of their own.
    QStringList keys = {"serial", "address", "result", ""};
    // keys and headers must keep the same length and order, because add() fills its cells in this
    // same order.
    QStringList headers = {"SERIAL", "ADDRESS", "RESULT", "OUTCOME"};
    // VERSION sits between OUTCOME and DETAIL, so add() appends the version before the detail.
    if (withVersion) {
        keys << "version";
        headers << "VERSION";
    }
    keys << "detail";
    headers << "DETAIL";
    return ResultTable(keys, headers);
}

} // namespace

OutcomeTable::OutcomeTable(bool withVersion) : withVersion_(withVersion), table_(makeTable(withVersion)) {}

void OutcomeTable::add(const TargetRow &row)
{
    QStringList cells = {row.serial, row.address, row.result, row.outcome.text()};
    if (withVersion_)
        cells << row.version;
    cells << row.detail;
    QJsonObject json;
    // The outcome's parts go to JSON as their own members, next to the cells.
    json.insert(QStringLiteral("outcome"), row.outcome.kindName());
    json.insert(QStringLiteral("code"), row.outcome.code);
    json.insert(QStringLiteral("step"), row.outcome.step);
    json.insert(QStringLiteral("followUp"), row.outcome.followUp);
    table_.addRow(cells, json);
}

void OutcomeTable::addNotFound(const QString &name)
{
    TargetRow row;
    // The name goes into the column it fits: an IPv4 text as the address, anything else as the
    // serial, with the other column showing -.
    row.serial = isIPv4(name) ? QStringLiteral("-") : name;
    row.address = isIPv4(name) ? name : QStringLiteral("-");
    row.result = QStringLiteral("NotFound");
    row.outcome = CmdOutcome::of(CmdOutcome::NotInDeviceMap);
    add(row);
}
