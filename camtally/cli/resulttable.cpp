/*
 * resulttable.cpp - the three output formats.
 */
#include "resulttable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Quotes a cell only when it holds a comma, a double quote or a newline, and doubles any inner
// quotes: a"b becomes "a""b" and a,b becomes "a,b". Other cells pass through unchanged.
QString csvCell(const QString &cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) &&
        !cell.contains(QLatin1Char('\n')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

ResultTable::ResultTable(QStringList keys, QStringList headers)
    : keys_(std::move(keys)), headers_(std::move(headers))
{
}

// Pads short rows with empty cells and cuts long ones to the key count: with three keys, {"x"} is
// stored as {"x", "", ""}. The JSON extra is pushed at the same index, so rows_[r] and json_[r]
// stay paired.
void ResultTable::addRow(const QStringList &cells, const QJsonObject &json)
{
    QStringList row = cells;
    while (row.size() < keys_.size())
        row << QString();
    rows_.push_back(row.mid(0, keys_.size()));
    json_.push_back(json);
}

QString ResultTable::toText(OutputFormat format) const
{
    switch (format) {
    case OutputFormat::Csv: return csv();
    case OutputFormat::Json: return json();
    case OutputFormat::Table: break;
    }
    return table();
}

// Flushes at once so the whole text leaves the stream's buffer before the caller goes on.
void ResultTable::print(OutputFormat format, FILE *out) const
{
    const QByteArray text = toText(format).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
    std::fflush(out);
}

// Each column is as wide as its longest header or cell, plus two spaces of gap. The last cell gets
// no padding, so a header "ID" over the cells "7" and "123" gives a width of 3 and the next column
// starts 5 characters in.
QString ResultTable::table() const
{
    std::vector<int> widths;
    for (const QString &h : headers_)
        widths.push_back(h.size());
    for (const QStringList &row : rows_)
        for (int i = 0; i < row.size(); ++i)
            widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], static_cast<int>(row[i].size()));
    auto line = [&](const QStringList &cells) {
        QString text;
        for (int i = 0; i < cells.size(); ++i)
            text += i + 1 < cells.size() ? cells[i].leftJustified(widths[static_cast<size_t>(i)] + 2) : cells[i];
        // Only the padding at the end goes: an empty first cell keeps its column.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text + QLatin1Char('\n');
    };
    QString text = line(headers_);
    for (const QStringList &row : rows_)
        text += line(row);
    return text;
}

QString ResultTable::csv() const
{
    QStringList lines;
    QStringList cells;
    for (const QString &h : headers_)
        cells << csvCell(h);
    lines << cells.join(QLatin1Char(','));
    for (const QStringList &row : rows_) {
        cells.clear();
        for (const QString &c : row)
            cells << csvCell(c);
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Each object starts from the row's extra members, and the keyed cells are then inserted as
// strings. A key that also appears among the extras therefore overrides it, and empty keys add
// nothing.
QString ResultTable::json() const
{
    QJsonArray array;
    for (size_t r = 0; r < rows_.size(); ++r) {
        QJsonObject object = json_[r];
        for (int i = 0; i < keys_.size(); ++i)
            if (!keys_[i].isEmpty())
                object.insert(keys_[i], rows_[r][i]);
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}
