/*
 * duplicates.cpp - finding serial numbers and MACs that more than one camera answers with.
 */
#include "duplicates.h"

#include <algorithm>

#include <QHash>

#include "devparams.h"

namespace {

using SearchRecord = _tag_wqs_lan_search_userdata_s;

QString macOf(const SearchRecord &r) { return textField(r.mac, sizeof r.mac); }

// Groups the answers by key; a group is a duplicate when its answers differ in what
// distinct() gives.
QList<DuplicateGroup> groupsBy(const QList<SearchRecord> &answers, const QString &kind,
                               QString (*key)(const SearchRecord &), QString (*distinct)(const SearchRecord &))
{
    // index maps the upper-cased key to the group's position in groups, so keys that differ only
    // in case share a group; the group keeps the spelling of its first answer.
    QHash<QString, int> index;
    QList<DuplicateGroup> groups;
    for (const SearchRecord &r : answers) {
        const QString k = key(r).toUpper();
        // Answers with an empty key are never grouped.
        if (k.isEmpty())
            continue;
        auto it = index.constFind(k);
        if (it == index.constEnd()) {
            it = index.insert(k, groups.size());
            groups.append({kind, key(r), {}});
        }
        groups[it.value()].records.append(r);
    }
    QList<DuplicateGroup> out;
    for (DuplicateGroup &g : groups) {
        for (const SearchRecord &r : g.records) {
            // A group is kept only when some answer differs from the first in distinct(), ignoring
            // case, so a group of one answer, or of repeats of the same answer, is dropped.
            if (distinct(r).compare(distinct(g.records.first()), Qt::CaseInsensitive) != 0) {
                // The same order whichever camera answered first, so that runs compare.
                std::stable_sort(g.records.begin(), g.records.end(),
                                 [distinct](const SearchRecord &a, const SearchRecord &b) {
                                     return distinct(a).compare(distinct(b), Qt::CaseInsensitive) < 0;
                                 });
                out.append(g);
                break;
            }
        }
    }
    // The kept groups are ordered by their shared value, ignoring case, not by when they were
    // first seen.
    std::stable_sort(out.begin(), out.end(), [](const DuplicateGroup &a, const DuplicateGroup &b) {
        return a.value.compare(b.value, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString serialKey(const SearchRecord &r) { return serialOf(r); }
// Two answers with one serial number count as distinct when their MAC or their address differs.
QString placeKey(const SearchRecord &r) { return macOf(r) + QLatin1Char(' ') + addressOf(r); }

} // namespace

QList<DuplicateGroup> findDuplicates(const QList<SearchRecord> &answers)
{
    // Serial-number groups come first, then MAC groups; one answer can appear in both.
    return groupsBy(answers, QStringLiteral("serial"), &serialKey, &placeKey) +
           groupsBy(answers, QStringLiteral("MAC"), &macOf, &serialKey);
}

QString describeDuplicate(const DuplicateGroup &group)
{
    QStringList places;
    for (const SearchRecord &r : group.records)
        places << (group.kind == QLatin1String("MAC") ? QStringLiteral("%1 at %2").arg(serialOf(r), addressOf(r))
                                                      : placeKey(r));
    // Groups from findDuplicates hold at least two answers, so places has a last entry; three
    // places read "a, b and c".
    const QString last = places.takeLast();
    return QStringLiteral("%1 %2 answers from %3 and %4")
        .arg(group.kind, group.value, places.join(QLatin1String(", ")), last);
}
