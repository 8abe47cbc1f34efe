/*
 * outcometable.h - the rows of every command that acts on cameras: one per target with the
 * camera's last result text and how its command ended (CmdOutcome), as the table, CSV or
 * JSON the user asked for.
 */
#pragma once

#include <QString>

#include "clioptions.h"
#include "cmdoutcome.h"
#include "resulttable.h"

struct TargetRow {
    QString serial;
    QString address;
    QString result;  // the camera's last result text, or our own word (Done, NotFound, ...)
    CmdOutcome outcome;
    QString detail;  // the address set-ip assigns, notes
    QString version; // upgrade: the version the camera reports after its return
};

class OutcomeTable {
public:
    // withVersion: a VERSION column (upgrades).
    explicit OutcomeTable(bool withVersion = false);

    // Table and CSV: SERIAL ADDRESS RESULT OUTCOME [VERSION] DETAIL, OUTCOME being
    // CmdOutcome::text(); JSON: serial, address, result, outcome (kindName), code, step,
    // followUp, detail [, version].
    void add(const TargetRow &row);
    // A named camera (serial number or address) that did not answer the search.
    void addNotFound(const QString &name);

    int rowCount() const { return table_.rowCount(); }
    void print(OutputFormat format) const { table_.print(format); }

private:
    bool withVersion_;
    ResultTable table_;
};
