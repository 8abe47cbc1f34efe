/*
 * bodytables.cpp - the index-to-text tables of the settings bodies.
 */
#include "bodytables.h"

#include <cstddef>

#include <QtGlobal>

namespace {

// The index a form sends picks the entry by position, so reordering these entries changes the text
// sent for an index already in use.
const char *const kPositions[] = {"Left Top", "Left Bottom", "Right Top", "Right Bottom"};

const char *const kDateFormats[] = {"YYYY-MM-DD", "YYYY/MM/DD", "MM-DD-YYYY",
                                    "MM/DD/YYYY", "DD-MM-YYYY", "DD/MM/YYYY"};

const char *const kTimeFormats[] = {"12", "24"};

// Indexes 5 to 11 and 13 are languages the firmware once had and no longer names.
const char *const kLanguages[] = {"SimplifiedChinese", "English", "Korean", "TraditionalChinese", "Russian",
                                  "", "", "", "", "", "", "", "Turkish", ""};

// There are 34 entries, and half- and quarter-hour offsets take their own slots, so the index is
// not an hour count: index 14 is "UTC+00:00" and index 27 is "UTC+08:00".
const char *const kTimeZones[] = {
    "UTC-12:00", "UTC-11:00", "UTC-10:00", "UTC-09:00", "UTC-08:00", "UTC-07:00", "UTC-06:00",
    "UTC-05:00", "UTC-04:30", "UTC-04:00", "UTC-03:30", "UTC-03:00", "UTC-02:00", "UTC-01:00",
    "UTC+00:00", "UTC+01:00", "UTC+02:00", "UTC+03:00", "UTC+03:30", "UTC+04:00", "UTC+04:30",
    "UTC+05:00", "UTC+05:30", "UTC+05:45", "UTC+06:00", "UTC+06:30", "UTC+07:00", "UTC+08:00",
    "UTC+09:00", "UTC+09:30", "UTC+10:00", "UTC+11:00", "UTC+12:00", "UTC+13:00"};

// These counts pin the table lengths, so adding or dropping an entry fails the build instead of
// shifting every later index.
static_assert(sizeof kLanguages / sizeof kLanguages[0] == 14, "14 languages");
static_assert(sizeof kTimeZones / sizeof kTimeZones[0] == 34, "34 time zones");

// N is taken from the array reference, so the bound always matches the table passed in; there is
// no separate length to keep in step.
template <size_t N>
const char *entry(const char *const (&table)[N], int index, const char *name)
{
    // The negative test comes first so the cast to size_t cannot turn -1 into a huge passing
    // value. With kTimeFormats (N 2), 0 gives "12", 1 gives "24", and 2 or -1 gives null with a
    // warning.
    if (index < 0 || static_cast<size_t>(index) >= N) {
        qWarning("%s index %d out of range", name, index);
        return nullptr;
    }
    return table[index];
}

} // namespace

const char *osdPositionText(int index)
{
    return entry(kPositions, index, "position");
}

const char *dateFormatText(int index)
{
    return entry(kDateFormats, index, "date format");
}

const char *timeFormatText(int index)
{
    return entry(kTimeFormats, index, "time format");
}

const char *languageText(int index)
{
    return entry(kLanguages, index, "language");
}

const char *timeZoneText(int index)
{
    return entry(kTimeZones, index, "time zone");
}
