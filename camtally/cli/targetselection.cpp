/*
 * targetselection.cpp - matching search records against the command line's selection.
 */
#include "targetselection.h"

#include <algorithm>

#include "devparams.h"
#include "ipv4.h"

namespace {

bool containsText(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

} // namespace

bool TargetSelection::isEmpty() const
{
    return !all && serials.isEmpty() && addresses.isEmpty() && models.isEmpty();
}

// A record matches on its serial (case-insensitive), its exact address text, or its model or
// second model (case-insensitive). An empty model is skipped, so an empty name in models cannot
// match a record without a model.
bool TargetSelection::accepts(const _tag_wqs_lan_search_userdata_s &record) const
{
    if (all)
        return true;
    if (containsText(serials, serialOf(record)) || addresses.contains(addressOf(record)))
        return true;
    const QString model = textField(record.model, sizeof record.model);
    const QString model2 = textField(record.model2, sizeof record.model2);
    return (!model.isEmpty() && containsText(models, model)) ||
           (!model2.isEmpty() && containsText(models, model2));
}

// Models are not checked here, only serials (case-insensitive) and addresses (exact), and each is
// reported as it was typed.
QStringList TargetSelection::missing(const QList<_tag_wqs_lan_search_userdata_s> &found) const
{
    QStringList out;
    for (const QString &s : serials) {
        if (std::none_of(found.begin(), found.end(), [&](const _tag_wqs_lan_search_userdata_s &r) {
                return serialOf(r).compare(s, Qt::CaseInsensitive) == 0;
            }))
            out << s;
    }
    for (const QString &a : addresses) {
        if (std::none_of(found.begin(), found.end(),
                         [&](const _tag_wqs_lan_search_userdata_s &r) { return addressOf(r) == a; }))
            out << a;
    }
    return out;
}

// Two stable passes: the first sorts by numeric address with the serial as tie-break, the second
// by position in the serial list. For serials {A, B} and records B at .3, A at .5 and C at .9, the
// first pass gives B, A, C; ranks A=0, B=1, C=2 then give A, B, C, and unnamed serials keep their
// address order at the end.
void TargetSelection::sort(QList<_tag_wqs_lan_search_userdata_s> &records) const
{
    auto byAddress = [](const _tag_wqs_lan_search_userdata_s &a, const _tag_wqs_lan_search_userdata_s &b) {
        const uint32_t x = ipv4FromText(addressOf(a));
        const uint32_t y = ipv4FromText(addressOf(b));
        return x != y ? x < y : serialOf(a) < serialOf(b);
    };
    std::stable_sort(records.begin(), records.end(), byAddress);
    if (serials.isEmpty())
        return;
    auto rank = [this](const _tag_wqs_lan_search_userdata_s &r) {
        for (int i = 0; i < serials.size(); ++i)
            if (serials[i].compare(serialOf(r), Qt::CaseInsensitive) == 0)
                return i;
        return static_cast<int>(serials.size());
    };
    std::stable_sort(records.begin(), records.end(),
                     [&](const _tag_wqs_lan_search_userdata_s &a, const _tag_wqs_lan_search_userdata_s &b) {
                         return rank(a) < rank(b);
                     });
}
