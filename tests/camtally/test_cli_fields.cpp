// The record-field parsers of camtally-cli: key=value words and JSON settings files, good
// values landing in the right record member and bad ones refused with a message that names
// the problem (and never a password).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstring>

#include "defaultparams.h"
#include "devparams.h"
#include "paramrecord.h"

namespace {

// Good words carry a field and a null error. Bad words carry an error fragment, and their field is
// never read.
struct WordCase {
    const char *kind;
    const char *word;
    const char *field;   // for good words: the field to read back
    int64_t expect;      // its value (IPv4 fields as the 32-bit number)
    const char *error;   // for bad words: a part of the message
};

class Words : public ::testing::TestWithParam<WordCase> {};

// Each case parses one word into a fresh record of its kind. A refusal must name the problem and
// must not contain the password of the user case.
TEST_P(Words, ParseOrRefuse)
{
    const WordCase &c = GetParam();
    RecordKind kind;
    // An unknown kind name in the table fails here, instead of testing a word against some other
    // record.
    ASSERT_TRUE(recordKindFromName(QString::fromLatin1(c.kind), &kind));
    ParamRecord record(kind);
    QString error;
    const bool ok = record.setWord(QString::fromUtf8(c.word), &error);
    if (c.error) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("hunter2"))) << "no secret in messages";
        return;
    }
    ASSERT_TRUE(ok) << error.toStdString();
    // Both sides are cast to uint32_t, so an address such as 0x0A000001 compares equal whatever
    // signed type intValue returns.
    EXPECT_EQ(static_cast<uint32_t>(record.intValue(QString::fromLatin1(c.field))), static_cast<uint32_t>(c.expect));
}

// codec=1 and codec=h.265 store the same value, so names and numbers both parse.
// inputVolume=99999999999 is reported as not a number rather than out of range. The 40-byte
// password is refused for length.
INSTANTIATE_TEST_SUITE_P(
    Table, Words,
    ::testing::Values(
        WordCase{"video", "codec=1", "codec", 1, nullptr},
        WordCase{"video", "codec=h.265", "codec", 1, nullptr},
        WordCase{"video", "mainResolution=1080P", "mainResolution", 6, nullptr},
        WordCase{"video", "subResolution=11", "subResolution", 11, nullptr},
        WordCase{"audio", "inputVolume=100", "inputVolume", 100, nullptr},
        WordCase{"audio", "enable=false", "enable", 0, nullptr},
        WordCase{"osd", "channelPosition=RightTop", "channelPosition", 2, nullptr},
        WordCase{"system", "language=12", "language", 12, nullptr},
        WordCase{"system", "timeZone=33", "timeZone", 33, nullptr},
        WordCase{"net", "gateway=10.0.0.1", "gateway", 0x0A000001, nullptr},
        WordCase{"video", "codec=2", nullptr, 0, "out of range"},
        WordCase{"video", "mainResolution=3", nullptr, 0, "out of range"},
        WordCase{"video", "codec=abc", nullptr, 0, "not a number"},
        WordCase{"video", "framerate=25", nullptr, 0, "unknown field 'framerate'"},
        WordCase{"video", "codec", nullptr, 0, "expected NAME=VALUE"},
        WordCase{"video", "=1", nullptr, 0, "expected NAME=VALUE"},
        WordCase{"audio", "inputVolume=101", nullptr, 0, "out of range"},
        WordCase{"audio", "inputVolume=-1", nullptr, 0, "out of range"},
        WordCase{"audio", "inputVolume=99999999999", nullptr, 0, "not a number"},
        WordCase{"audio", "enable=2", nullptr, 0, "not 0 or 1"},
        WordCase{"system", "timeZone=34", nullptr, 0, "out of range"},
        WordCase{"net", "dns=1.2.3.256", nullptr, 0, "not an IPv4 address"},
        WordCase{"user", "password=hunter2hunter2hunter2hunter2hunter2", nullptr, 0, "longer than 31 bytes"}));

// channelText has 64 bytes including its terminator, so 63 one-byte letters fit. Each é takes two
// bytes in UTF-8, so 32 of them need 64 bytes plus the terminator.
TEST(TextFields, StoredWholeUpToTheirWidthAndCutNever)
{
    ParamRecord osd(RecordKind::Osd);
    QString error;
    const QString longest(63, QLatin1Char('x'));
    ASSERT_TRUE(osd.setWord(QStringLiteral("channelText=") + longest, &error)) << error.toStdString();
    EXPECT_EQ(textField(osd.as<DevOSDPara>().channelText, 64), longest);
    // 32 two-byte letters are 64 bytes: one too many for the field and its terminator.
    EXPECT_FALSE(osd.setWord(QStringLiteral("channelText=") + QString(32, QChar(0x00E9)), &error));
    EXPECT_EQ(textField(osd.as<DevOSDPara>().channelText, 64), longest) << "unchanged after a refusal";
}

struct JsonCase {
    const char *text;
    const char *error; // nullptr: accepted
};

class Json : public ::testing::TestWithParam<JsonCase> {};

TEST_P(Json, ParseOrRefuseWholeFile)
{
    // Both calls run in every case, so the case does not depend on which test ran first. The
    // record starts from the default OSD values.
    registerDevParaTypes();
    initDefaultParams(defaultParams());
    ParamRecord record = ParamRecord::fromDefaults(RecordKind::Osd, defaultParams());
    // Copy taken before parsing, so a refused file can be checked byte for byte against it.
    const DevOSDPara before = record.as<DevOSDPara>();
    QString error;
    const bool ok = record.setJson(QByteArray(GetParam().text), &error);
    if (GetParam().error) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().error))) << error.toStdString();
        const DevOSDPara after = record.as<DevOSDPara>();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "a refused file changes nothing";
        return;
    }
    ASSERT_TRUE(ok) << error.toStdString();
    const DevOSDPara osd = record.as<DevOSDPara>();
    EXPECT_EQ(osd.timeEnable, 0);
    EXPECT_EQ(osd.dateFormat, 3);
    EXPECT_EQ(textField(osd.channelText, 64), QStringLiteral("Gate 7"));
    // No case in the table sets channelPosition, so 3 must come from the defaults.
    EXPECT_EQ(osd.channelPosition, 3) << "unset fields keep the default record";
}

// The second case shows that names such as "off" and "MM/DD/YYYY" parse to the same values as
// false and 3. Truncated JSON and empty text are reported like a top-level array, as not a JSON
// object.
INSTANTIATE_TEST_SUITE_P(
    Table, Json,
    ::testing::Values(JsonCase{R"({"timeEnable": false, "dateFormat": 3, "channelText": "Gate 7"})", nullptr},
                      JsonCase{R"({"timeEnable": "off", "dateFormat": "MM/DD/YYYY", "channelText": "Gate 7"})", nullptr},
                      JsonCase{R"({"dateFormat": 3, "colour": 1})", "unknown field 'colour'"},
                      JsonCase{R"({"dateFormat": 6})", "out of range"},
                      JsonCase{R"({"dateFormat": 2.5})", "not a whole number"},
                      JsonCase{R"({"dateFormat": [1]})", "wrong JSON type"},
                      JsonCase{R"({"channelText": 5})", "wrong JSON type"},
                      JsonCase{R"([1, 2])", "not a JSON object"},
                      JsonCase{R"({"dateFormat": 3,)", "not a JSON object"},
                      JsonCase{"", "not a JSON object"}));

TEST(Records, TravelAsTheirRegisteredType)
{
    registerDevParaTypes();
    ParamRecord video(RecordKind::Video);
    QString error;
    ASSERT_TRUE(video.setWord(QStringLiteral("codec=1"), &error));
    const QVariant v = video.toVariant();
    // The variant must carry the type id registered by registerDevParaTypes, so a receiver can
    // take the value back out as DevVideoPara.
    ASSERT_EQ(v.userType(), devParaTypeId<DevVideoPara>());
    EXPECT_EQ(v.value<DevVideoPara>().codec, 1);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
