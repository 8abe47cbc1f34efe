// camtally-cli's checks of what it is given and what it prints, without a network: strict
// UTF-8, JSON the parser would change or cannot read, the address checks of set-ip,
// duplicate serial numbers and MACs among search answers, and table columns that keep
// their place when a cell is empty.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstring>

#include "addresschecks.h"
#include "devparams.h"
#include "duplicates.h"
#include "ipv4.h"
#include "resulttable.h"
#include "textinput.h"

namespace {

struct Utf8Case {
    const char *bytes;
    bool valid;
};
class Utf8 : public ::testing::TestWithParam<Utf8Case> {};
TEST_P(Utf8, StrictDecoding)
{
    EXPECT_EQ(isValidUtf8(QByteArray(GetParam().bytes)), GetParam().valid) << GetParam().bytes;
}
// The refused cases cover a lone Latin-1 byte, overlong and surrogate encodings, a value past the
// Unicode maximum, a cut-off sequence, and bytes that cannot start any sequence.
INSTANTIATE_TEST_SUITE_P(Table, Utf8,
                         ::testing::Values(Utf8Case{"plain", true}, Utf8Case{"caf\xc3\xa9", true},
                                           Utf8Case{"\xe6\x91\x84\xe5\x83\x8f", true}, Utf8Case{"\xf0\x9f\x93\xb7", true},
                                           Utf8Case{"caf\xe9", false}, Utf8Case{"\xc0\xaf", false},
                                           Utf8Case{"\xe0\x80\xaf", false}, Utf8Case{"\xed\xa0\x80", false},
                                           Utf8Case{"\xf4\x90\x80\x80", false}, Utf8Case{"\xe6\x91", false},
                                           Utf8Case{"\xff", false}, Utf8Case{"\x80", false}));

struct JsonCase {
    std::string text;
    const char *error; // null: accepted
};
class JsonText : public ::testing::TestWithParam<JsonCase> {};
TEST_P(JsonText, RefusedBeforeParsing)
{
    QString error;
    const bool ok = checkJsonText(QByteArray::fromStdString(GetParam().text), &error);
    EXPECT_EQ(ok, GetParam().error == nullptr) << GetParam().text.substr(0, 60);
    if (GetParam().error) {
        EXPECT_TRUE(error.contains(QLatin1String(GetParam().error))) << error.toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Table, JsonText,
    ::testing::Values(JsonCase{R"({"a":"b"})", nullptr}, JsonCase{R"({"a":"\\u0000"})", nullptr},
                      JsonCase{R"({"a":"x\u0000y"})", "NUL character"}, JsonCase{R"({"a\u0000":1})", "NUL character"},
                      JsonCase{std::string("{\"a\":\"x") + '\0' + "\"}", "NUL byte"},
                      JsonCase{"{\"a\":" + std::string(999, '[') + std::string(999, ']') + "}", nullptr},
                      JsonCase{"{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}", "deeper than 1000"},
                      JsonCase{R"({"a":"[[[[[[["})", nullptr}));

struct AddressCase {
    const char *address, *mask, *gateway;
    const char *error; // null: accepted
};
class StaticAddress : public ::testing::TestWithParam<AddressCase> {};
TEST_P(StaticAddress, CheckedBeforeSending)
{
    const AddressCase &c = GetParam();
    QString error;
    // The DNS is the same fixed address in every case, so only address, mask and gateway decide
    // the result.
    const bool ok = checkStaticAddress(ipv4FromText(c.address), ipv4FromText(c.mask), ipv4FromText(c.gateway),
                                       ipv4FromText("114.114.114.114"), &error);
    EXPECT_EQ(ok, c.error == nullptr) << c.address << " " << c.mask << " " << c.gateway << ": " << error.toStdString();
    if (c.error) {
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Table, StaticAddress,
    ::testing::Values(AddressCase{"192.168.1.20", "255.255.255.0", "192.168.1.1", nullptr},
                      AddressCase{"10.1.2.3", "255.0.0.0", "10.0.0.1", nullptr},
                      AddressCase{"0.0.0.0", "255.255.255.0", "192.168.1.1", "unspecified"},
                      AddressCase{"224.0.0.5", "255.255.255.0", "224.0.0.1", "multicast"},
                      AddressCase{"255.255.255.255", "255.255.255.0", "192.168.1.1", "broadcast"},
                      AddressCase{"127.0.0.2", "255.0.0.0", "127.0.0.1", "loopback"},
                      AddressCase{"192.168.1.0", "255.255.255.0", "192.168.1.1", "network address"},
                      AddressCase{"192.168.1.255", "255.255.255.0", "192.168.1.1", "broadcast address of 192.168.1.0/24"},
                      AddressCase{"192.168.1.64", "255.255.255.192", "192.168.1.65", "network address of 192.168.1.64/26"},
                      AddressCase{"192.168.1.20", "255.255.0.255", "192.168.1.1", "not contiguous"},
                      AddressCase{"192.168.1.20", "255.255.255.254", "192.168.1.21", "no room for hosts"},
                      AddressCase{"192.168.1.20", "0.0.0.0", "192.168.1.1", "no room for hosts"},
                      AddressCase{"192.168.1.20", "255.255.255.0", "192.168.0.1", "outside 192.168.1.0/24"},
                      AddressCase{"192.168.1.20", "255.255.255.0", "192.168.1.20", "the camera's own address"},
                      AddressCase{"192.168.1.20", "255.255.255.0", "192.168.1.255", "not a host"}));

// From .250 in a /24, the addresses .250 to .254 are left, which is 5, so 5 cameras pass and 7 are
// refused. A start at .0 is the network address. Ten cameras from .120 in a /25 would run past
// .127, the broadcast address.
TEST(Range, RefusedWithWhatIsLeftAndWhatIsTargeted)
{
    const uint32_t mask = ipv4FromText("255.255.255.0");
    const uint32_t gw = ipv4FromText("192.168.1.1");
    const uint32_t dns = ipv4FromText("114.114.114.114");
    QString error;
    EXPECT_TRUE(checkRange(ipv4FromText("192.168.1.250"), 5, mask, gw, dns, &error)) << error.toStdString();
    EXPECT_FALSE(checkRange(ipv4FromText("192.168.1.250"), 7, mask, gw, dns, &error));
    EXPECT_TRUE(error.contains(QLatin1String("5 addresses are left up to 192.168.1.254, but 7 cameras are targeted")))
        << error.toStdString();
    EXPECT_FALSE(checkRange(ipv4FromText("192.168.1.0"), 1, mask, gw, dns, &error));
    EXPECT_FALSE(checkRange(ipv4FromText("192.168.1.120"), 10, ipv4FromText("255.255.255.128"), gw, dns, &error));
    EXPECT_TRUE(error.contains(QLatin1String("192.168.1.127 is the broadcast address"))) << error.toStdString();
}

// A camera that keeps its own current address is not warned about. B's new .6 is held now by C,
// which gives the single warning.
TEST(Range, AddressInUseWarnsOnlyForAnotherCamera)
{
    const QStringList w = addressInUseWarnings({{"A", "10.0.0.5"}, {"B", "10.0.0.6"}},
                                               {{"A", "10.0.0.5"}, {"C", "10.0.0.6"}});
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].toStdString(), "B is to get 10.0.0.6, which C uses now");
}

// The answer is zeroed first and each copy stops one byte short of its field, so every text stays
// terminated even when the input is too long.
_tag_wqs_lan_search_userdata_s answer(const char *serial, const char *mac, const char *address)
{
    _tag_wqs_lan_search_userdata_s r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.serial_no, serial, sizeof r.serial_no - 1);
    std::strncpy(r.mac, mac, sizeof r.mac - 1);
    std::strncpy(r.address, address, sizeof r.address - 1);
    return r;
}

// S2 and s2 count as one serial, and aa and AA as one MAC. With this input the serial group comes
// first and the MAC group second. An identical answer heard twice makes no group.
TEST(Duplicates, SerialAtTwoPlacesAndMacUnderTwoSerials)
{
    const auto groups = findDuplicates({answer("S1", "aa", "10.0.0.1"), answer("S2", "bb", "10.0.0.2"),
                                        answer("s2", "cc", "10.0.0.3"), answer("S4", "AA", "10.0.0.4"),
                                        answer("S5", "dd", "10.0.0.5")});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(describeDuplicate(groups[0]).toStdString(), "serial S2 answers from bb 10.0.0.2 and cc 10.0.0.3");
    EXPECT_EQ(describeDuplicate(groups[1]).toStdString(), "MAC aa answers from S1 at 10.0.0.1 and S4 at 10.0.0.4");
    EXPECT_TRUE(findDuplicates({answer("S1", "aa", "10.0.0.1"), answer("S1", "aa", "10.0.0.1")}).isEmpty())
        << "one camera heard twice is no duplicate";
}

// Every cell of the first column, the header and the empty cell included, is padded to the longest
// entry, "long-first" at 10 characters, plus two spaces. So x and y both start at position 12,
// under SECOND. The last column is not padded.
TEST(Table, AnEmptyFirstCellKeepsTheColumns)
{
    ResultTable table({"a", "b"}, {"FIRST", "SECOND"});
    table.addRow({"", "x"});
    table.addRow({"long-first", "y"});
    EXPECT_EQ(table.toText(OutputFormat::Table).toStdString(), "FIRST       SECOND\n"
                                                                "            x\n"
                                                                "long-first  y\n");
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
