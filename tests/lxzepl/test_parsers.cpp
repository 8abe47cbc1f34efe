// The parsers of camera answers: good and bad search answers, codec reports, signal tests
// and storage reports, with the error code each failure logs and the fields it fills.
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include "hmessageparse.h"

namespace {

using Record = _tag_wqs_lan_search_userdata_s;

// Test cases print as their name in failure messages.
#define PRINTS_AS_NAME(Case) \
    [[maybe_unused]] void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Collects the library's Qt log lines while in scope.
class QtLogCapture {
public:
    // Installs handle as the process-wide Qt message handler and keeps the one it replaced.
    // current_ points the static handler at this object. While a capture is alive, library log
    // lines are stored here and not passed on to the previous handler, so they do not reach the
    // test output.
    QtLogCapture() : previous_(qInstallMessageHandler(&QtLogCapture::handle)) { current_ = this; }
    ~QtLogCapture()
    {
        // Puts back the handler that was active before construction. Clearing current_ means one
        // capture should be alive at a time: destroying an inner capture would leave an outer one
        // collecting nothing.
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    // Not copyable, because a copy would share current_ and reinstall previous_ a second time when
    // destroyed.
    QtLogCapture(const QtLogCapture &) = delete;
    QtLogCapture &operator=(const QtLogCapture &) = delete;

    // Plain substring search over every captured line. It returns true at the first line that
    // holds text, and false when nothing was logged.
    bool contains(const std::string &text) const
    {
        for (const auto &line : lines_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The number after marker in the last line holding it; -1 when no line does.
    int codeAfter(const std::string &marker) const
    {
        // Walks from the newest line back, so the code of the last matching message wins. For
        // example, with marker " throw err " and the line "x throw err 15 y", atoi reads from "15
        // y" and returns 15. atoi stops at the first non-digit, and gives 0 if no digits follow
        // the marker.
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
            const size_t at = it->find(marker);
            if (at != std::string::npos)
                return atoi(it->c_str() + at + marker.size());
        }
        // -1 is kept apart from a logged code of 0, so a test can tell "nothing logged" from
        // "logged zero".
        return -1;
    }

private:
    // Static because QtMessageHandler is a plain function pointer that carries no object. The
    // message type and context are ignored; only the text is kept.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current_)
            current_->lines_.push_back(message.toStdString());
    }
    // The one live capture, reached by the static handler; null outside any capture, so messages
    // arriving then are dropped.
    static QtLogCapture *current_;
    QtMessageHandler previous_;
    // Every message received while this capture was current, oldest first.
    std::vector<std::string> lines_;
};
// Starts null, so the handler stores nothing until a capture is built.
QtLogCapture *QtLogCapture::current_ = nullptr;

// A key path ("Video.Encoder") and its new JSON value, or null to remove the key.
using Edit = std::pair<const char *, const char *>;

// Builds a variant of base by applying the edits in order. Each path is split at dots; every
// segment but the last names an existing object member, and the last names the key to change. For
// "Video.Encoder", the first pass finds the dot at 5, steps into root["Video"] and leaves
// "Encoder". The key is always deleted first, so setting a key that exists replaces it rather than
// adding a second member with the same name. A key that did not exist is appended at the end of
// its object.
std::string patched(const char *base, const std::vector<Edit> &edits)
{
    // base must be valid JSON; the parse result is used without a check.
    cJSON *root = cJSON_Parse(base);
    for (const auto &edit : edits) {
        cJSON *parent = root;
        std::string path = edit.first;
        // Each pass descends one level and erases the segment together with its dot; the loop ends
        // when no dot is left.
        for (size_t dot; (dot = path.find('.')) != std::string::npos; path.erase(0, dot + 1))
            parent = cJSON_GetObjectItemCaseSensitive(parent, path.substr(0, dot).c_str());
        // Deletion matches the exact case of the key, so removing "DeviceType" and adding
        // "devicetype" leaves only the lower-case key.
        cJSON_DeleteItemFromObjectCaseSensitive(parent, path.c_str());
        // The value is itself JSON text: "1" adds a number, R"("1")" a string and "null" a JSON
        // null. A null value only removes the key.
        if (edit.second)
            cJSON_AddItemToObject(parent, path.c_str(), cJSON_Parse(edit.second));
    }
    // The compact printed text is copied into a std::string before both the printed buffer and the
    // tree are freed.
    char *text = cJSON_PrintUnformatted(root);
    std::string result(text);
    cJSON_free(text);
    cJSON_Delete(root);
    return result;
}

// Passes the bytes with their length and no reliance on the terminator; the size is narrowed to
// the int the parser takes.
int parseSearch(const std::string &text, Record *record)
{
    return HMessageParse::parseLanSearchData(text.data(), static_cast<int>(text.size()), record);
}

// The base search answer holds all thirteen keys the parser requires, so each case can break or
// add exactly one thing. Cases that need the text without its closing brace take sizeof kSearch -
// 2 characters, which drops both the '}' and the terminator.
const char kSearch[] =
    R"({"DeviceType":"IPC","SerialNo":"SN0001","CloudID":"CID-1","DeviceModel":"M-100","DeviceName":"Gate",)"
    R"("DHCP":1,"Address":"192.168.0.100","Submask":"255.255.255.0","GateWay":"192.168.0.1","DNS":"8.8.8.8",)"
    R"("MAC":"00:11:22:33:44:55","TCPPort":34567,"SoftwareVersion":"V01.09.45"})";

// ---- search answers: required keys -------------------------------------------------

struct RequiredKey {
    const char *key;
    // The code logged after " throw err " when this key is missing or has the wrong type.
    int error;
    // Chosen per key to differ from the JSON type the parser wants: for example, a number for a
    // text key, or text for a numeric key.
    const char *wrongType; // a value of another JSON type, which counts as missing
};

class SearchRequired : public ::testing::TestWithParam<RequiredKey> {};

// Runs each key twice, once removed and once replaced by its wrongType value. Both runs must
// return -1 and log the key's code. A fresh capture per run means codeAfter sees only that run's
// lines.
TEST_P(SearchRequired, MissingOrWrongTypeFailsWithItsCode)
{
    for (const char *value : {static_cast<const char *>(nullptr), GetParam().wrongType}) {
        QtLogCapture log;
        Record record{};
        EXPECT_EQ(parseSearch(patched(kSearch, {{GetParam().key, value}}), &record), -1) << (value ? value : "missing");
        EXPECT_EQ(log.codeAfter(" throw err "), GetParam().error) << (value ? value : "missing");
    }
}

// The codes rise by 5 in key order, from DeviceType at 5 to SoftwareVersion at 70. Each run breaks
// only one key, so the logged code names the first check that failed. Each test is named after its
// key.
INSTANTIATE_TEST_SUITE_P(
    InOrder, SearchRequired,
    ::testing::Values(RequiredKey{"DeviceType", 5, "1"}, RequiredKey{"SerialNo", 15, "1"},
                      RequiredKey{"CloudID", 20, "true"}, RequiredKey{"DeviceModel", 25, "null"},
                      RequiredKey{"DeviceName", 30, "{}"}, RequiredKey{"DHCP", 35, R"("1")"},
                      RequiredKey{"Address", 40, "[]"}, RequiredKey{"Submask", 45, "255"},
                      RequiredKey{"GateWay", 50, "0"}, RequiredKey{"DNS", 55, "[\"8.8.8.8\"]"},
                      RequiredKey{"MAC", 60, "0"}, RequiredKey{"TCPPort", 65, R"("34567")"},
                      RequiredKey{"SoftwareVersion", 70, "1.9"}),
    [](const ::testing::TestParamInfo<RequiredKey> &info) { return std::string(info.param.key); });

// ---- search answers: values ----------------------------------------------------------

struct SearchCase {
    const char *name;
    std::string text;
    // Matched against the last " throw err " code in the log; 0 means the parse must succeed.
    int error; // the logged code, 0 for success
    // Runs only on success; failing cases leave it null, since the test returns before calling it.
    std::function<void(const Record &)> check;
};
PRINTS_AS_NAME(SearchCase)

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

// A JSON text value.
std::string quoted(const std::string &text)
{
    // No escaping is done, so text must not hold quotes or backslashes.
    return "\"" + text + "\"";
}

// Forty characters; the long_name_cut case expects the parse to keep only the first 31.
const std::string kLongName = quoted(repeat('n', 40));
// Thirty-two digits: the table expects serial_no to keep 31 of them and cloud_id all 32.
const std::string kSerial32 = quoted(repeat('7', 32));
// Thirty ASCII bytes and then a three-byte UTF-8 character, 33 bytes in all. A cut at 31 bytes
// would split the character, and the case expects it dropped whole, leaving 30 bytes.
const std::string kSplitName = quoted(repeat('a', 30) + "\xE4\xB8\xAD"); // 中 across the cut
// Two hundred characters; the case expects p2p_qrcode to keep 127.
const std::string kLongQr = quoted(repeat('q', 200));

// Checks every required field of kSearch and the value of each optional field when its key is
// absent. "IPC" must become device_type 0xA0000001. Because the record starts filled with 0x5A
// bytes, matching these defaults shows the parse writes them itself and does not just leave them.
void expectBase(const Record &r)
{
    EXPECT_EQ(r.device_type, 0xA0000001u);
    EXPECT_STREQ(r.serial_no, "SN0001");
    EXPECT_STREQ(r.cloud_id, "CID-1");
    EXPECT_STREQ(r.model, "M-100");
    EXPECT_STREQ(r.model2, "");
    EXPECT_STREQ(r.device_name, "Gate");
    EXPECT_EQ(r.dhcp, 1);
    EXPECT_STREQ(r.address, "192.168.0.100");
    EXPECT_STREQ(r.submask, "255.255.255.0");
    EXPECT_STREQ(r.gateway, "192.168.0.1");
    EXPECT_STREQ(r.dns, "8.8.8.8");
    EXPECT_STREQ(r.mac, "00:11:22:33:44:55");
    EXPECT_EQ(r.tcp_port, 34567);
    EXPECT_STREQ(r.software_version, "V01.09.45");
    // Packing the sixteen optional fields into one array makes a single comparison print every
    // mismatch at once. The order must match the expected array below.
    const std::array<int32_t, 16> defaults{r.qwt_enable,       r.ip_adaptive,  r.lamp_type,   r.day_night_switch,
                                           r.p2p_enable,       r.eth_support,  r.wifi_support, r.cellular_support,
                                           r.lens_count,       r.net_type,     r.rtsp_port,   r.http_port,
                                           r.p2p_type,         r.stream_count, r.net_protocol_set, r.status_flag};
    EXPECT_EQ(defaults, (std::array<int32_t, 16>{-1, -1, -1, -1, 0, 0, 0, 0, 1, 0, 554, 80, 0, 2, 55, 0}));
    EXPECT_STREQ(r.p2p_id, "");
    EXPECT_STREQ(r.p2p_qrcode, "");
    EXPECT_EQ(r.device_run_time, 0u);
}

// The table expects NetTypeSet to win over the separate support keys. With NetTypeSet 5 and
// EthSupport 0, the result is eth 1, wifi 0, cellular 1. NetTypeSet 2 gives wifi 1, while
// CellularSupport 1 still sets cellular. Without NetTypeSet, EthSupport 1 and WifiSupport true
// each give 1.
void expectSupport(const Record &r, int eth, int wifi, int cellular)
{
    EXPECT_EQ(r.eth_support, eth);
    EXPECT_EQ(r.wifi_support, wifi);
    EXPECT_EQ(r.cellular_support, cellular);
}

// The table expects Status to override the separate keys. Status 15 sets all four to 1, even over
// explicit zeros. Status 8 sets only status_flag, leaving qwt and ip at -1 and p2p at 0. Status 6
// sets ip and p2p, while QWTEnable 0 stays 0 and the flag stays 0.
void expectStatus(const Record &r, int qwt, int ip, int p2p, int flag)
{
    EXPECT_EQ(r.qwt_enable, qwt);
    EXPECT_EQ(r.ip_adaptive, ip);
    EXPECT_EQ(r.p2p_enable, p2p);
    EXPECT_EQ(r.status_flag, flag);
}

// The expected type is captured by value. In the table, NetInterface "eth0" gives 1, "wlan0" 2,
// "usb0" 4 and any other name 0. A NetType key replaces the value taken from the interface.
std::function<void(const Record &)> netType(int type)
{
    return [type](const Record &r) { EXPECT_EQ(r.net_type, type); };
}

// The table expects a negative run time to give 0, 7.9 to give 7, and 1e30 or 2^64 to saturate at
// UINT64_MAX. A text value leaves the default 0. The two overflowing-double cases append raw text
// instead of going through patched, so the literal reaches the parser exactly as written.
std::function<void(const Record &)> runTime(uint64_t value)
{
    return [value](const Record &r) { EXPECT_EQ(r.device_run_time, value); };
}

// Built during static initialisation, so patched runs once per case before any test. Failing cases
// give only the expected code. Codes 10 (DeviceType value not accepted) and 5 (root not an object)
// show that key names match in any case but the type value must match exactly. Code 1 marks text
// that does not parse.
const SearchCase kSearchCases[] = {
    {"base_with_defaults", kSearch, 0, expectBase},
    {"nvr_and_keys_in_any_case", patched(kSearch, {{"DeviceType", nullptr}, {"devicetype", R"("NVR")"},
                                                   {"SerialNo", nullptr}, {"serialno", R"("SN-LOW")"},
                                                   {"MAC", nullptr}, {"mac", R"("AA")"}}),
     0,
     [](const Record &r) {
         // "NVR" maps to 0xA0000002. Lower-case keys such as "serialno" and "mac" are found like
         // their mixed-case forms.
         EXPECT_EQ(r.device_type, 0xA0000002u);
         EXPECT_STREQ(r.serial_no, "SN-LOW");
         EXPECT_STREQ(r.mac, "AA");
     }},
    {"type_lower_case", patched(kSearch, {{"DeviceType", R"("ipc")"}}), 10, nullptr},
    {"type_with_space", patched(kSearch, {{"DeviceType", R"("IPC ")"}}), 10, nullptr},
    {"type_other", patched(kSearch, {{"DeviceType", R"("DVR")"}}), 10, nullptr},
    {"optional_values",
     patched(kSearch, {{"QWTEnable", "0"}, {"IPAdaptive", "1"}, {"LampType", "2"}, {"DayNightSwitch", "3"},
                       {"P2PEnable", "1"}, {"P2PPID", R"("P2P-1")"}, {"P2PQRCode", R"("qr://x")"},
                       {"DeviceModel2", R"("M-100B")"}, {"LensCount", "2"}, {"RTSPPort", "8554"},
                       {"HTTPPort", "8080"}, {"P2PType", "3"}, {"StreamCount", "3"}, {"NetProtocolSet", "16"},
                       {"DeviceRunTime", "123456789012"}}),
     0,
     [](const Record &r) {
         // Every optional key set to a non-default value, so each field proves it is read from its
         // own key.
         const std::array<int32_t, 11> v{r.qwt_enable, r.ip_adaptive, r.lamp_type,    r.day_night_switch,
                                         r.p2p_enable, r.lens_count,  r.rtsp_port,    r.http_port,
                                         r.p2p_type,   r.stream_count, r.net_protocol_set};
         EXPECT_EQ(v, (std::array<int32_t, 11>{0, 1, 2, 3, 1, 2, 8554, 8080, 3, 3, 16}));
         EXPECT_STREQ(r.p2p_id, "P2P-1");
         EXPECT_STREQ(r.p2p_qrcode, "qr://x");
         EXPECT_STREQ(r.model2, "M-100B");
         EXPECT_EQ(r.device_run_time, 123456789012u);
     }},
    {"net_type_set_5_over_eth_0", patched(kSearch, {{"NetTypeSet", "5"}, {"EthSupport", "0"}}), 0,
     [](const Record &r) { expectSupport(r, 1, 0, 1); }},
    {"net_type_set_2_keeps_cellular", patched(kSearch, {{"NetTypeSet", "2"}, {"CellularSupport", "1"}}), 0,
     [](const Record &r) { expectSupport(r, 0, 1, 1); }},
    {"support_keys_alone", patched(kSearch, {{"EthSupport", "1"}, {"WifiSupport", "true"}}), 0,
     [](const Record &r) { expectSupport(r, 1, 1, 0); }},
    {"status_15_over_zeroes", patched(kSearch, {{"Status", "15"}, {"QWTEnable", "0"}, {"IPAdaptive", "0"},
                                                {"P2PEnable", "0"}}),
     0, [](const Record &r) { expectStatus(r, 1, 1, 1, 1); }},
    {"status_8_flag_only", patched(kSearch, {{"Status", "8"}}), 0,
     [](const Record &r) { expectStatus(r, -1, -1, 0, 1); }},
    {"status_6", patched(kSearch, {{"Status", "6"}, {"QWTEnable", "0"}}), 0,
     [](const Record &r) { expectStatus(r, 0, 1, 1, 0); }},
    {"interface_eth0", patched(kSearch, {{"NetInterface", R"("eth0")"}}), 0, netType(1)},
    {"interface_wlan0", patched(kSearch, {{"NetInterface", R"("wlan0")"}}), 0, netType(2)},
    {"interface_usb0", patched(kSearch, {{"NetInterface", R"("usb0")"}}), 0, netType(4)},
    {"interface_other", patched(kSearch, {{"NetInterface", R"("ppp0")"}}), 0, netType(0)},
    {"net_type_replaces_interface", patched(kSearch, {{"NetInterface", R"("wlan0")"}, {"NetType", "4"}}), 0,
     netType(4)},
    {"run_time_negative", patched(kSearch, {{"DeviceRunTime", "-5"}}), 0, runTime(0)},
    {"run_time_fraction", patched(kSearch, {{"DeviceRunTime", "7.9"}}), 0, runTime(7)},
    {"run_time_huge", patched(kSearch, {{"DeviceRunTime", "1e30"}}), 0, runTime(UINT64_MAX)},
    {"run_time_2_pow_64", patched(kSearch, {{"DeviceRunTime", "18446744073709551616"}}), 0, runTime(UINT64_MAX)},
    {"run_time_overflowing_double", std::string(kSearch, sizeof kSearch - 2) + R"(,"DeviceRunTime":-1e999})", 0,
     runTime(0)},
    {"run_time_overflowing_double_positive", std::string(kSearch, sizeof kSearch - 2) + R"(,"DeviceRunTime":1e999})",
     0, runTime(UINT64_MAX)},
    {"run_time_text", patched(kSearch, {{"DeviceRunTime", R"("100")"}}), 0, runTime(0)},
    {"long_name_cut", patched(kSearch, {{"DeviceName", kLongName.c_str()}}), 0,
     [](const Record &r) { EXPECT_EQ(std::string(r.device_name), repeat('n', 31)); }},
    {"serial_32_cut_cloud_id_32_kept",
     patched(kSearch, {{"SerialNo", kSerial32.c_str()}, {"CloudID", kSerial32.c_str()}}), 0,
     [](const Record &r) {
         // The two fields take the same 32-digit input but keep different lengths, so each field
         // has its own limit.
         EXPECT_EQ(std::string(r.serial_no), repeat('7', 31));
         EXPECT_EQ(std::string(r.cloud_id), repeat('7', 32));
     }},
    {"cut_before_split_character", patched(kSearch, {{"DeviceName", kSplitName.c_str()}}), 0,
     [](const Record &r) { EXPECT_EQ(std::string(r.device_name), repeat('a', 30)); }},
    {"long_qr_code_cut", patched(kSearch, {{"P2PQRCode", kLongQr.c_str()}}), 0,
     [](const Record &r) { EXPECT_EQ(std::string(r.p2p_qrcode), repeat('q', 127)); }},
    {"address_16_cut", patched(kSearch, {{"Address", R"("1234567890123456")"}}), 0,
     [](const Record &r) { EXPECT_STREQ(r.address, "123456789012345"); }},
    {"numbers_from_bool_and_saturated", patched(kSearch, {{"DHCP", "true"}, {"TCPPort", "1e12"}}), 0,
     [](const Record &r) {
         // DHCP accepts a JSON bool, read as 1. A number too large for int32 saturates at
         // INT32_MAX instead of wrapping.
         EXPECT_EQ(r.dhcp, 1);
         EXPECT_EQ(r.tcp_port, INT32_MAX);
     }},
    {"optional_wrong_types_take_defaults",
     patched(kSearch, {{"LensCount", R"("4")"}, {"StreamCount", "null"}, {"DeviceModel2", "5"}, {"Status", R"("15")"}}),
     0,
     [](const Record &r) {
         // Optional keys of the wrong type fall back to their defaults instead of failing the
         // parse. A text Status leaves all four status fields at their absent-key values.
         EXPECT_EQ(r.lens_count, 1);
         EXPECT_EQ(r.stream_count, 2);
         EXPECT_STREQ(r.model2, "");
         expectStatus(r, -1, -1, 0, 0);
     }},
    {"root_array", "[1,2]", 5, nullptr},
    {"root_text", R"("IPC")", 5, nullptr},
    {"unparsable_brace", "{", 1, nullptr},
    {"unparsable_words", "not json", 1, nullptr},
    {"unparsable_empty", "", 1, nullptr},
    {"unparsable_cut", std::string(kSearch, sizeof kSearch - 2), 1, nullptr},
};

// Each instance receives one SearchCase row.
class SearchAnswers : public ::testing::TestWithParam<SearchCase> {};

// Starts from a record of non-zero bytes, so every field the parse is meant to set shows.
TEST_P(SearchAnswers, ResultCodeAndFields)
{
    // A reference into kSearchCases, valid for the whole test.
    const SearchCase &c = GetParam();
    QtLogCapture log;
    Record record;
    // The 0x5A fill makes any field the parse never writes keep a visible pattern. It also makes a
    // text field left without a terminator detectable.
    memset(&record, 0x5A, sizeof record);
    const int result = parseSearch(c.text, &record);
    // On failure, the result is -1 and the last logged code is the expected one. "invalid msg ["
    // must appear exactly for code 1, the unparsable-text case, and never for the others.
    if (c.error != 0) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(log.codeAfter(" throw err "), c.error);
        EXPECT_EQ(log.contains("invalid msg ["), c.error == 1);
        return;
    }
    // The failure message shows the input text, since a success case has no code to print.
    ASSERT_EQ(result, 0) << c.text;
    // A successful parse must log no error line at all.
    EXPECT_FALSE(log.contains("throw err"));
    // lan_service is not written by the parse, so it still holds the fill pattern.
    EXPECT_EQ(record.lan_service, 0x5A5A5A5A);
    // Each text field with its full size. Every one must hold a terminator within its bounds, so
    // any cut leaves room for the NUL even when the input was longer.
    const std::pair<const char *, size_t> texts[] = {
        {record.model, sizeof record.model},         {record.model2, sizeof record.model2},
        {record.device_name, sizeof record.device_name}, {record.software_version, sizeof record.software_version},
        {record.mac, sizeof record.mac},             {record.cloud_id, sizeof record.cloud_id},
        {record.serial_no, sizeof record.serial_no}, {record.address, sizeof record.address},
        {record.submask, sizeof record.submask},     {record.gateway, sizeof record.gateway},
        {record.dns, sizeof record.dns},             {record.p2p_id, sizeof record.p2p_id},
        {record.p2p_qrcode, sizeof record.p2p_qrcode}};
    for (const auto &t : texts)
        EXPECT_NE(memchr(t.first, 0, t.second), nullptr);
    // check is non-null for every success row.
    c.check(record);
}

// Each test instance is named after its row, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Table, SearchAnswers, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// Whole milliseconds on the boot clock: 12 s and 345,678,901 ns gives 12000 + 345 = 12345.
uint64_t bootMilliseconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Both parts are widened to 64 bits before multiplying, so the seconds times 1000 cannot
    // overflow a 32-bit time_t.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Bracketing the parse between two readings only passes if receive_time is taken from the same
// boot clock, in milliseconds, during the call.
TEST(SearchAnswer, ReceiveTimeIsMillisecondsSinceBoot)
{
    Record record{};
    const uint64_t before = bootMilliseconds();
    ASSERT_EQ(parseSearch(kSearch, &record), 0);
    const uint64_t after = bootMilliseconds();
    EXPECT_GE(record.receive_time, before);
    EXPECT_LE(record.receive_time, after);
}

// The library hands answers over with a length and no terminator; bytes after it are not
// part of the answer.
TEST(SearchAnswer, ReadsOnlyTheGivenLength)
{
    // Copied into a vector so the buffer has no terminator after the answer.
    const std::string answer(kSearch);
    std::vector<char> exact(answer.begin(), answer.end());
    Record record{};
    EXPECT_EQ(HMessageParse::parseLanSearchData(exact.data(), static_cast<int>(exact.size()), &record), 0);
    // Bytes after the given length would break the JSON if read. The parse must still succeed
    // because it stops at the length.
    const std::string trailing = answer + "}\"garbage";
    EXPECT_EQ(HMessageParse::parseLanSearchData(trailing.data(), static_cast<int>(answer.size()), &record), 0);
    QtLogCapture log;
    // One byte short drops the closing brace, so the text no longer parses and code 1 is logged.
    EXPECT_EQ(HMessageParse::parseLanSearchData(exact.data(), static_cast<int>(exact.size()) - 1, &record), -1);
    EXPECT_EQ(log.codeAfter(" throw err "), 1);
}

// ---- codec reports ---------------------------------------------------------------------

const char kCodec[] = R"({"Video":{"Encoder":"H.265","Resolution":"1920*1080","FramerateDen":1,"FramerateNum":25},)"
                      R"("AudioEnable":1,"Audio":{"Encoder":"G711U","SampleRate":8000,"BitWidth":16,"ChannelNum":1}})";

using VideoFields = std::array<int32_t, 6>;
using AudioFields = std::array<int32_t, 4>;
// A value the parser is not expected to write. A field still holding it after the call was left
// untouched. For example, the reserved video field must stay kUnset in every success row.
constexpr int32_t kUnset = -7;
// Expected audio fields when AudioEnable is 0 or false: the audio struct is not written at all.
constexpr AudioFields kAudioUnset{kUnset, kUnset, kUnset, kUnset};

struct CodecCase {
    const char *name;
    std::string text;
    // The code logged after "] err = "; 0 for success.
    int error;
    // Order: codec, width, height, framerate_num, framerate_den, reserved.
    VideoFields video; // checked on success
    AudioFields audio;
};
PRINTS_AS_NAME(CodecCase)

const CodecCase kCodecCases[] = {
    {"h265_g711u", kCodec, 0, {2, 1920, 1080, 25, 1, kUnset}, {34, 8000, 16, 1}},
    {"h264_g711a", patched(kCodec, {{"Video.Encoder", R"("H.264")"}, {"Audio.Encoder", R"("G711A")"}}), 0,
     {1, 1920, 1080, 25, 1, kUnset}, {33, 8000, 16, 1}},
    {"pcm_stereo", patched(kCodec, {{"Audio.Encoder", R"("PCM")"}, {"Audio.ChannelNum", "2"},
                                    {"Video.FramerateDen", "1001"}, {"Video.FramerateNum", "30000"}}),
     0, {2, 1920, 1080, 30000, 1001, kUnset}, {35, 8000, 16, 2}},
    {"audio_off_without_audio", patched(kCodec, {{"AudioEnable", "0"}, {"Audio", nullptr}}), 0,
     {2, 1920, 1080, 25, 1, kUnset}, kAudioUnset},
    {"audio_false_ignores_audio", patched(kCodec, {{"AudioEnable", "false"}, {"Audio", R"("junk")"}}), 0,
     {2, 1920, 1080, 25, 1, kUnset}, kAudioUnset},
    {"audio_true", patched(kCodec, {{"AudioEnable", "true"}}), 0, {2, 1920, 1080, 25, 1, kUnset}, {34, 8000, 16, 1}},
    {"unparsable", "{\"Video\":", 1, {}, {}},
    {"empty", "", 1, {}, {}},
    {"no_video", patched(kCodec, {{"Video", nullptr}}), 2, {}, {}},
    {"video_not_object", patched(kCodec, {{"Video", R"("H.265")"}}), 2, {}, {}},
    {"no_encoder", patched(kCodec, {{"Video.Encoder", nullptr}}), 3, {}, {}},
    {"encoder_number", patched(kCodec, {{"Video.Encoder", "265"}}), 3, {}, {}},
    {"encoder_other", patched(kCodec, {{"Video.Encoder", R"("H.266")"}}), 4, {}, {}},
    {"encoder_lower_case", patched(kCodec, {{"Video.Encoder", R"("h.265")"}}), 4, {}, {}},
    {"no_resolution", patched(kCodec, {{"Video.Resolution", nullptr}}), 5, {}, {}},
    {"resolution_with_x", patched(kCodec, {{"Video.Resolution", R"("1920x1080")"}}), 6, {}, {}},
    {"resolution_zero_width", patched(kCodec, {{"Video.Resolution", R"("0*1080")"}}), 6, {}, {}},
    {"resolution_negative_height", patched(kCodec, {{"Video.Resolution", R"("1920*-1080")"}}), 6, {}, {}},
    {"resolution_no_height", patched(kCodec, {{"Video.Resolution", R"("1920*")"}}), 6, {}, {}},
    {"resolution_overflow", patched(kCodec, {{"Video.Resolution", R"("99999999999999*-99999999999")"}}), 6, {}, {}},
    {"no_framerate_den", patched(kCodec, {{"Video.FramerateDen", nullptr}}), 7, {}, {}},
    {"framerate_den_text", patched(kCodec, {{"Video.FramerateDen", R"("1")"}}), 7, {}, {}},
    {"no_framerate_num", patched(kCodec, {{"Video.FramerateNum", nullptr}}), 8, {}, {}},
    {"no_audio_enable", patched(kCodec, {{"AudioEnable", nullptr}}), 9, {}, {}},
    {"no_audio", patched(kCodec, {{"Audio", nullptr}}), 10, {}, {}},
    {"audio_array", patched(kCodec, {{"Audio", "[]"}}), 10, {}, {}},
    {"no_audio_encoder", patched(kCodec, {{"Audio.Encoder", nullptr}}), 11, {}, {}},
    {"audio_encoder_other", patched(kCodec, {{"Audio.Encoder", R"("AAC")"}}), 12, {}, {}},
    {"audio_encoder_lower_case", patched(kCodec, {{"Audio.Encoder", R"("g711a")"}}), 12, {}, {}},
    {"no_sample_rate", patched(kCodec, {{"Audio.SampleRate", nullptr}}), 13, {}, {}},
    {"no_bit_width", patched(kCodec, {{"Audio.BitWidth", nullptr}}), 14, {}, {}},
    {"no_channels", patched(kCodec, {{"Audio.ChannelNum", nullptr}}), 15, {}, {}},
};

// Each instance receives one CodecCase row.
class CodecReports : public ::testing::TestWithParam<CodecCase> {};

// The table expects video codec 1 for "H.264" and 2 for "H.265", and audio codec 33 for G711A, 34
// for G711U and 35 for PCM. Encoder names match case-sensitively. Failure codes run from 1
// (unparsable) through 2–8 for the video checks and 9–15 for AudioEnable and the audio keys. A
// missing or wrongly typed key and an unknown value get separate codes. Resolution must be "W*H"
// with both numbers positive.
TEST_P(CodecReports, ResultCodeAndFields)
{
    const CodecCase &c = GetParam();
    QtLogCapture log;
    // Every field starts at kUnset, so the comparison shows which fields the parse wrote.
    _tag_venc_param_s video{kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    _tag_aenc_param_s audio{kUnset, kUnset, kUnset, kUnset};
    const int result = HMessageParse::parseCodecInfo(c.text.data(), static_cast<int>(c.text.size()), &video, &audio);
    // Besides the code, the failure log must quote the whole input between brackets, which an
    // empty input also satisfies.
    if (c.error != 0) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(log.codeAfter("] err = "), c.error);
        EXPECT_TRUE(log.contains(" parse codec json [" + c.text + "] err = "));
        return;
    }
    ASSERT_EQ(result, 0);
    // reserved is compared too, so a parse that wrote it would fail every success row.
    EXPECT_EQ((VideoFields{video.codec, video.width, video.height, video.framerate_num, video.framerate_den,
                           video.reserved}),
              c.video);
    EXPECT_EQ((AudioFields{audio.codec, audio.sample_rate, audio.bit_width, audio.channels}), c.audio);
}

// Each test instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Table, CodecReports, ::testing::ValuesIn(kCodecCases),
                         [](const ::testing::TestParamInfo<CodecCase> &info) { return std::string(info.param.name); });

// ---- signal tests --------------------------------------------------------------------

struct SignalCase {
    const char *name;
    std::string text;
    int error;
    // The third slot is unused for 4G and always compared as 0.
    std::array<int32_t, 3> fields; // Wi-Fi: quality, signal, noise; 4G: dBm, noise, unused
};
PRINTS_AS_NAME(SignalCase)

const SignalCase kWifiCases[] = {
    {"good", R"({"Quality":80,"Signal":-40,"Noise":-95})", 0, {80, -40, -95}},
    {"keys_in_any_case_and_bool", R"({"quality":true,"SIGNAL":0,"noise":-1})", 0, {1, 0, -1}},
    {"unparsable", "{Quality:80}", 1, {}},
    {"empty", "", 1, {}},
    {"no_quality", R"({"Signal":-40,"Noise":-95})", 2, {}},
    {"quality_text", R"({"Quality":"80","Signal":-40,"Noise":-95})", 2, {}},
    {"no_signal", R"({"Quality":80,"Noise":-95})", 3, {}},
    {"no_noise", R"({"Quality":80,"Signal":-40})", 4, {}},
};

// Each instance receives one SignalCase row from kWifiCases.
class WifiTests : public ::testing::TestWithParam<SignalCase> {};

// The Wi-Fi rows expect keys in any case, a bool true read as 1, and a text value rejected. Codes
// run 1 for unparsable text, then 2, 3 and 4 for Quality, Signal and Noise in that order.
TEST_P(WifiTests, ResultCodeAndFields)
{
    const SignalCase &c = GetParam();
    QtLogCapture log;
    // Starting from kUnset shows that a success writes all three fields.
    DevWifiData data{kUnset, kUnset, kUnset};
    const int result = HMessageParse::parseWifiData(c.text.data(), static_cast<int>(c.text.size()), &data);
    if (c.error != 0) {
        EXPECT_EQ(result, -1);
        // Wi-Fi and 4G failures log their code after "eno = ", not after the markers the other
        // parsers use.
        EXPECT_EQ(log.codeAfter("eno = "), c.error);
        return;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ((std::array<int32_t, 3>{data.quality, data.signal, data.noise}), c.fields);
}

INSTANTIATE_TEST_SUITE_P(Table, WifiTests, ::testing::ValuesIn(kWifiCases),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

// Signal is a level that the parse turns into a strength. Levels 0 to 4 give -10000, -104, -86,
// -76 and -69. Any other level leaves signal_dbm as the caller set it, while noise is still
// copied.
const SignalCase kCellularCases[] = {
    {"level_0", R"({"Signal":0,"Noise":3})", 0, {-10000, 3, 0}},
    {"level_1", R"({"Signal":1,"Noise":3})", 0, {-104, 3, 0}},
    {"level_2", R"({"Signal":2,"Noise":3})", 0, {-86, 3, 0}},
    {"level_3", R"({"Signal":3,"Noise":3})", 0, {-76, 3, 0}},
    {"level_4", R"({"Signal":4,"Noise":-2})", 0, {-69, -2, 0}},
    {"level_5_keeps_strength", R"({"Signal":5,"Noise":3})", 0, {kUnset, 3, 0}},
    {"level_negative_keeps_strength", R"({"Signal":-1,"Noise":3})", 0, {kUnset, 3, 0}},
    {"unparsable", "[", 1, {}},
    {"no_signal", R"({"Noise":3})", 2, {}},
    {"signal_text", R"({"Signal":"4","Noise":3})", 2, {}},
    {"no_noise", R"({"Signal":4})", 3, {}},
};

// Each instance receives one SignalCase row from kCellularCases.
class CellularTests : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CellularTests, ResultCodeAndFields)
{
    const SignalCase &c = GetParam();
    QtLogCapture log;
    // Only two fields exist, so the third expected slot is matched against the constant 0 below.
    Dev4gSignal data{kUnset, kUnset};
    const int result = HMessageParse::parse4gSignal(c.text.data(), static_cast<int>(c.text.size()), &data);
    if (c.error != 0) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(log.codeAfter("eno = "), c.error);
        return;
    }
    ASSERT_EQ(result, 0);
    // The trailing 0 stands in for the unused third slot, so one table layout serves both Wi-Fi
    // and 4G.
    EXPECT_EQ((std::array<int32_t, 3>{data.signal_dbm, data.noise, 0}), c.fields);
}

INSTANTIATE_TEST_SUITE_P(Table, CellularTests, ::testing::ValuesIn(kCellularCases),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

// ---- storage reports -------------------------------------------------------------------

using DiskFields = std::array<int32_t, 4>; // status, partitions, total, free

// before is what the caller puts in the struct; after is what it must hold once the parse returns.
struct StorageCase {
    const char *name;
    std::string text;
    DiskFields before;
    DiskFields after;
};
PRINTS_AS_NAME(StorageCase)

const StorageCase kStorageCases[] = {
    {"full", R"({"Disk":[{"PartitionNumber":1,"TotalSpace":1000,"FreeSpace":500,"Status":1}]})", {7, 7, 7, 7},
     {1, 1, 1000, 500}},
    {"no_status_total_0", R"({"Disk":[{"PartitionNumber":0,"TotalSpace":0,"FreeSpace":0}]})", {7, 7, 7, 7},
     {2, 0, 0, 0}},
    {"no_status_with_space_keeps_status", R"({"Disk":[{"TotalSpace":1000}]})", {7, 7, 7, 7}, {7, 7, 1000, 7}},
    {"no_status_caller_total_0", R"({"Disk":[{"PartitionNumber":2}]})", {7, 7, 0, 7}, {2, 2, 0, 7}},
    {"first_entry_only", R"({"disk":[{"status":3},{"Status":4}]})", {7, 7, 7, 7}, {3, 7, 7, 7}},
    {"status_text_counts_missing", R"({"Disk":[{"Status":"1","TotalSpace":0}]})", {7, 7, 7, 7}, {2, 7, 0, 7}},
    {"entry_not_object", R"({"Disk":[5]})", {7, 7, 0, 7}, {2, 7, 0, 7}},
    {"empty_array", R"({"Disk":[]})", {7, 7, 7, 7}, {0, 7, 7, 7}},
    {"disk_object", R"({"Disk":{"Status":1}})", {7, 7, 7, 7}, {0, 7, 7, 7}},
    {"no_disk", R"({"Status":1})", {7, 7, 7, 7}, {0, 7, 7, 7}},
    {"unparsable", "{\"Disk\":[", {7, 7, 7, 7}, {0, 7, 7, 7}},
    {"empty", "", {7, 7, 7, 7}, {0, 7, 7, 7}},
};

class StorageReports : public ::testing::TestWithParam<StorageCase> {};

// The storage rows expect the parse to return 0 for every input, including empty or unparsable
// text. Only the first Disk entry is read, with keys in any case. A missing, empty or non-array
// Disk sets status to 0 and leaves the rest untouched. When Status is missing or not a number,
// status becomes 2 if total_space is 0 after the parse, whether the 0 came from the answer or from
// the caller; otherwise status is kept. For example, TotalSpace 1000 keeps status 7.
TEST_P(StorageReports, AlwaysSucceedsWithStatusRule)
{
    const StorageCase &c = GetParam();
    // Field order: status, partitions, total_space, free_space, matching DiskFields.
    StorageDisk disk{c.before[0], c.before[1], c.before[2], c.before[3]};
    EXPECT_EQ(HMessageParse::parseStorageDisk(c.text.data(), static_cast<int>(c.text.size()), &disk), 0);
    EXPECT_EQ((DiskFields{disk.status, disk.partitions, disk.total_space, disk.free_space}), c.after);
}

// Each test instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Table, StorageReports, ::testing::ValuesIn(kStorageCases),
                         [](const ::testing::TestParamInfo<StorageCase> &info) {
                             return std::string(info.param.name);
                         });

// Every parser must return -1 for a null output struct, and the search parser also for a null
// input. The capture keeps the resulting log lines out of the test output.
TEST(Parsers, NullArgumentsFailWithoutCrashing)
{
    QtLogCapture log;
    const char text[] = "{}";
    _tag_venc_param_s video{};
    _tag_aenc_param_s audio{};
    Record record{};
    EXPECT_EQ(HMessageParse::parseLanSearchData(text, 2, nullptr), -1);
    EXPECT_EQ(HMessageParse::parseLanSearchData(nullptr, 10, &record), -1);
    EXPECT_EQ(HMessageParse::parseCodecInfo(text, 2, &video, nullptr), -1);
    // A negative length is refused even though both output structs are valid.
    EXPECT_EQ(HMessageParse::parseCodecInfo(text, -5, &video, &audio), -1);
    EXPECT_EQ(HMessageParse::parseWifiData(text, 2, nullptr), -1);
    EXPECT_EQ(HMessageParse::parse4gSignal(text, 2, nullptr), -1);
    // The storage parser returns 0 for any text, but a null output still fails.
    EXPECT_EQ(HMessageParse::parseStorageDisk(text, 2, nullptr), -1);
}

} // namespace
