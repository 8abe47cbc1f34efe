// The engine's value tables: the command line offers exactly the values of each table, in
// its order, each with a word of its own; lookups hold across the gaps of a table.
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <string>

#include "recordfields.h"
#include "valuetables.h"

namespace {

using camvalues::Table;

struct FieldTable {
    RecordKind kind;
    const char *field;
    Table table;
};

class CliWords : public ::testing::TestWithParam<FieldTable> {};

// A value added to a table (or taken out) must reach the command line's field with a word.
TEST_P(CliWords, OfferEveryValueOfTheTableOnce)
{
    const FieldTable &c = GetParam();
    const FieldInfo *field = findField(c.kind, QString::fromLatin1(c.field));
    ASSERT_NE(field, nullptr);
    std::vector<int32_t> offered;
    std::set<std::string> words;
    for (const FieldChoice &choice : field->choices) {
        offered.push_back(choice.value);
        EXPECT_TRUE(words.insert(choice.name).second) << choice.name;
    }
    EXPECT_EQ(offered, camvalues::values(c.table));
}

INSTANTIATE_TEST_SUITE_P(ValueTables, CliWords,
                         ::testing::Values(FieldTable{RecordKind::Video, "mainResolution", Table::MainResolution},
                                           FieldTable{RecordKind::Video, "subResolution", Table::SubResolution},
                                           FieldTable{RecordKind::Osd, "timePosition", Table::OsdPosition},
                                           FieldTable{RecordKind::Osd, "channelPosition", Table::OsdPosition},
                                           FieldTable{RecordKind::Osd, "dateFormat", Table::DateFormat},
                                           FieldTable{RecordKind::Osd, "timeFormat", Table::TimeFormat},
                                           FieldTable{RecordKind::System, "language", Table::Language}));

TEST(CliWords, TimeZonesSpanTheTable)
{
    const FieldInfo *field = findField(RecordKind::System, QStringLiteral("timeZone"));
    ASSERT_NE(field, nullptr);
    const std::vector<int32_t> &zones = camvalues::values(Table::TimeZone);
    EXPECT_EQ(field->min, zones.front());
    EXPECT_EQ(field->max, zones.back());
    EXPECT_EQ(zones.size(), static_cast<size_t>(field->max - field->min + 1));
}

struct Lookup {
    Table table;
    int32_t value;
    int index; // -1: not taken
};

class Lookups : public ::testing::TestWithParam<Lookup> {};

// The place of a value is its row in a list, not the value: tables with gaps or values of
// another stream must not be mistaken for each other.
TEST_P(Lookups, PlaceAndValueAgree)
{
    const Lookup &c = GetParam();
    EXPECT_EQ(camvalues::indexOf(c.table, c.value), c.index);
    EXPECT_EQ(camvalues::contains(c.table, c.value), c.index >= 0);
    if (c.index >= 0)
        EXPECT_EQ(camvalues::valueAt(c.table, c.index, -7), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    ValueTables, Lookups,
    ::testing::Values(Lookup{Table::MainResolution, camvalues::ResolutionAppDefault, 0},
                      Lookup{Table::MainResolution, camvalues::Resolution720P, 1},
                      Lookup{Table::MainResolution, camvalues::Resolution4K, 6},
                      Lookup{Table::MainResolution, camvalues::Resolution640x480, -1}, // a sub-stream size
                      Lookup{Table::SubResolution, camvalues::Resolution704x576, 4},
                      Lookup{Table::SubResolution, camvalues::Resolution800x448, 5}, // after the gap
                      Lookup{Table::SubResolution, camvalues::Resolution720P, -1},   // a main-stream size
                      Lookup{Table::OsdPosition, camvalues::OsdRightBottom, 3},
                      Lookup{Table::OsdPosition, 4, -1},
                      Lookup{Table::DateFormat, camvalues::DateDayMonthYearSlash, 5},
                      Lookup{Table::TimeFormat, camvalues::Time24Hour, 1},
                      Lookup{Table::TimeFormat, -1, -1},
                      Lookup{Table::Language, camvalues::LanguageTurkish, 5}, // after the gap
                      Lookup{Table::Language, 5, -1},
                      Lookup{Table::TimeZone, camvalues::kTimeZoneLast, 33},
                      Lookup{Table::TimeZone, camvalues::kTimeZoneLast + 1, -1}));

TEST(ValueTables, PlacesOutsideATableGiveTheFallback)
{
    EXPECT_EQ(camvalues::valueAt(Table::Language, -1, -7), -7);
    EXPECT_EQ(camvalues::valueAt(Table::Language, 6, -7), -7);
    EXPECT_EQ(camvalues::valueAt(Table::MainResolution, 7, -7), -7);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
