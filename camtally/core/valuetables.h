/*
 * valuetables.h - the numbers a camera takes for the settings that have a fixed list of
 * values: resolutions (main and sub stream), OSD positions, date and time formats,
 * languages and time zones. Each front end keeps its own display texts (and, where it wants,
 * its own row order) and pairs them with these names; the lists say which values exist.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace camvalues {

// DevVideoPara::mainResolution and subResolution; 0 lets the camera keep its default.
enum Resolution : int32_t {
    ResolutionAppDefault = 0,
    Resolution352x288 = 1,
    Resolution640x360 = 2,
    Resolution640x480 = 3,
    Resolution704x576 = 4,
    Resolution720P = 5,
    Resolution1080P = 6,
    Resolution3MP = 7,
    Resolution2K = 8,
    Resolution5MP = 9,
    Resolution4K = 10,
    Resolution800x448 = 11,
};

// DevOSDPara::timePosition and channelPosition.
enum OsdPosition : int32_t {
    OsdLeftTop = 0,
    OsdLeftBottom = 1,
    OsdRightTop = 2,
    OsdRightBottom = 3,
};

// DevOSDPara::dateFormat.
enum DateFormat : int32_t {
    DateYearMonthDayDash = 0,  // YYYY-MM-DD
    DateYearMonthDaySlash = 1, // YYYY/MM/DD
    DateMonthDayYearDash = 2,  // MM-DD-YYYY
    DateMonthDayYearSlash = 3, // MM/DD/YYYY
    DateDayMonthYearDash = 4,  // DD-MM-YYYY
    DateDayMonthYearSlash = 5, // DD/MM/YYYY
};

// DevOSDPara::timeFormat.
enum TimeFormat : int32_t {
    Time12Hour = 0,
    Time24Hour = 1,
};

// DevSystemPara::language (the camera's menu language; the gaps are languages it lost).
enum Language : int32_t {
    LanguageSimplifiedChinese = 0,
    LanguageEnglish = 1,
    LanguageKorean = 2,
    LanguageTraditionalChinese = 3,
    LanguageRussian = 4,
    LanguageTurkish = 12,
};

// DevSystemPara::timeZone: the index in the camera's zone list, first to last.
constexpr int32_t kTimeZoneFirst = 0;
constexpr int32_t kTimeZoneLast = 33;

enum class Table { MainResolution, SubResolution, OsdPosition, DateFormat, TimeFormat, Language, TimeZone };

// The values of a table, ascending.
const std::vector<int32_t> &values(Table table);
// The place of a value in its table (a list's row), -1 when the camera does not take it.
int indexOf(Table table, int32_t value);
bool contains(Table table, int32_t value);
// The value at a place of the table, fallback when there is none.
int32_t valueAt(Table table, int index, int32_t fallback);

} // namespace camvalues
