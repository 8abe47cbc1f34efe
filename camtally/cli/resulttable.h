/*
 * resulttable.h - rows of text printed as an aligned table, CSV or a JSON array of objects.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "clioptions.h"

class ResultTable {
public:
    // keys: JSON member names (an empty key: a table and CSV column only); headers: the
    // table and CSV column titles.
    ResultTable(QStringList keys, QStringList headers);

    // json: members the JSON object of this row has besides the keyed cells (numbers,
    // fields the table shows in one column).
    void addRow(const QStringList &cells, const QJsonObject &json = QJsonObject());
    int rowCount() const { return static_cast<int>(rows_.size()); }

    QString toText(OutputFormat format) const;
    void print(OutputFormat format, FILE *out = stdout) const;

private:
    QString table() const;
    QString csv() const;
    QString json() const;

    QStringList keys_;
    QStringList headers_;
    std::vector<QStringList> rows_;
    std::vector<QJsonObject> json_;
};
