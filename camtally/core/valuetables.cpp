/*
 * valuetables.cpp - the value lists, each ascending.
 */
#include "valuetables.h"

#include <cstddef>

namespace camvalues {

namespace {

// Counts from kTimeZoneFirst to kTimeZoneLast inclusive, so the zone list holds 34 entries, 0
// through 33, already ascending.
std::vector<int32_t> timeZones()
{
    std::vector<int32_t> out;
    for (int32_t zone = kTimeZoneFirst; zone <= kTimeZoneLast; ++zone)
        out.push_back(zone);
    return out;
}

} // namespace

// Each list is a function-local static, built on the first call and then returned by reference, so
// a caller may keep the reference for the rest of the program.
const std::vector<int32_t> &values(Table table)
{
    static const std::vector<int32_t> kMain = {ResolutionAppDefault, Resolution720P, Resolution1080P, Resolution3MP,
                                               Resolution2K,         Resolution5MP,  Resolution4K};
    static const std::vector<int32_t> kSub = {ResolutionAppDefault, Resolution352x288, Resolution640x360,
                                              Resolution640x480,    Resolution704x576, Resolution800x448};
    static const std::vector<int32_t> kPositions = {OsdLeftTop, OsdLeftBottom, OsdRightTop, OsdRightBottom};
    static const std::vector<int32_t> kDates = {DateYearMonthDayDash,  DateYearMonthDaySlash, DateMonthDayYearDash,
                                                DateMonthDayYearSlash, DateDayMonthYearDash,  DateDayMonthYearSlash};
    static const std::vector<int32_t> kTimes = {Time12Hour, Time24Hour};
    static const std::vector<int32_t> kLanguages = {LanguageSimplifiedChinese,  LanguageEnglish, LanguageKorean,
                                                    LanguageTraditionalChinese, LanguageRussian, LanguageTurkish};
    static const std::vector<int32_t> kZones = timeZones();
    switch (table) {
    case Table::MainResolution: return kMain;
    case Table::SubResolution: return kSub;
    case Table::OsdPosition: return kPositions;
    case Table::DateFormat: return kDates;
    case Table::TimeFormat: return kTimes;
    case Table::Language: return kLanguages;
    // TimeZone leaves the switch and reaches the final return; a value outside the enum would also
    // get the zone list.
    case Table::TimeZone: break;
    }
    return kZones;
}

// Linear search of the table's list. For example, Resolution1080P (6) in the main table gives 2,
// while Resolution640x480 (3) gives -1 because the main list lacks it.
int indexOf(Table table, int32_t value)
{
    const std::vector<int32_t> &list = values(table);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return static_cast<int>(i);
    return -1;
}

bool contains(Table table, int32_t value) { return indexOf(table, value) >= 0; }

// Any index outside the list, including a negative one, yields fallback. For example, index 4 in
// TimeFormat, which has two entries, returns fallback.
int32_t valueAt(Table table, int index, int32_t fallback)
{
    const std::vector<int32_t> &list = values(table);
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : fallback;
}

} // namespace camvalues
