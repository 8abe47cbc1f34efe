// The JSON bodies of the settings requests: exact text (key order, bools, table entries,
// address and time formats, OSD title encoding) and cutting at the caller's buffer size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "lxzepl/zepl_params.h"

namespace {

using Builder = std::function<int(char *, int)>;

struct BodyCase {
    const char *name;
    Builder build;
    std::string expected;
};

// The body for an instant as seen from a fixed time zone (POSIX TZ text).
Builder deviceTimeIn(const char *zone, int64_t epoch)
{
    return [zone, epoch](char *buf, int size) {
        setenv("TZ", zone, 1);
        tzset();
        return deviceTimeToJson(buf, size, epoch);
    };
}

Builder osdFor(const char *version, const char *title)
{
    return [version, title](char *buf, int size) {
        osd_param_s p{1, 1, 0, 2, 1, 1, 1, 3, "", 1};
        snprintf(p.channel_text, sizeof p.channel_text, "%s", title);
        return p.toJson(buf, size, osdNeedsGbk(version));
    };
}

template <typename Record>
Builder plain(Record record)
{
    return [record](char *buf, int size) { return record.toJson(buf, size); };
}

// "中文" in UTF-8 and in GBK.
#define TITLE_UTF8 "\xE4\xB8\xAD\xE6\x96\x87"
#define TITLE_GBK "\xD6\xD0\xCE\xC4"
#define OSD_HEAD                                                                                  \
    R"({"Enable":true,"TimeTitle":{"Enable":true,"Position":"Left Top","DateFormat":"MM-DD-YYYY",)" \
    R"("TimeFormat":"24","ShowWeek":true},"ChannelTitle":[{"Enable":true,"Position":"Right Bottom","Text":")"
#define OSD_TAIL R"("}],"LockDefault":true})"

system_param_s systemWithFullModel()
{
    system_param_s p{1, 14, "", 0};
    memset(p.device_model, 'M', sizeof p.device_model); // no terminator inside the field
    return p;
}

const BodyCase kBodies[] = {
    {"audio", plain(audio_param_s{1, 50, 60, 0}),
     R"({"Enable":true,"InputVolume":50,"OutputVolume":60,"LockDefault":false})"},
    {"audio_extremes", plain(audio_param_s{0, INT32_MIN, INT32_MAX, 7}),
     R"({"Enable":false,"InputVolume":-2147483648,"OutputVolume":2147483647,"LockDefault":true})"},
    {"image_pal", plain(image_param_s{1, 0, 0, 1}),
     R"({"Mirror":false,"Flip":true,"VideoFormat":"PAL","LockDefault":true})"},
    {"image_ntsc", plain(image_param_s{0, 1, 2, 0}),
     R"({"Mirror":true,"Flip":false,"VideoFormat":"NTSC","LockDefault":false})"},
    {"lamp", plain(lamp_param_s{2, -1, 7, 8, 1}), R"({"LampType":2,"DayNightSwitch":-1,"LockDefault":true})"},
    {"qwt", plain(qwt_param_s{1, 0, 1}), R"({"Enable":true,"IPAdaptive":false,"LockDefault":true})"},
    {"system_no_model", plain(system_param_s{1, 27, "", 0}),
     R"({"Language":"English","TimeZone":"UTC+08:00","LockDefault":false})"},
    {"system_model", plain(system_param_s{12, 0, "IPC-A1", 1}),
     R"({"Language":"Turkish","TimeZone":"UTC-12:00","DeviceModel":"IPC-A1","LockDefault":true})"},
    {"system_empty_language", plain(system_param_s{5, 8, "", 0}),
     R"({"Language":"","TimeZone":"UTC-04:30","LockDefault":false})"},
    {"system_zones", plain(system_param_s{4, 23, "", 0}),
     R"({"Language":"Russian","TimeZone":"UTC+05:45","LockDefault":false})"},
    {"system_last_entries", plain(system_param_s{13, 33, "", 0}),
     R"({"Language":"","TimeZone":"UTC+13:00","LockDefault":false})"},
    {"system_model_fills_field", plain(systemWithFullModel()),
     R"({"Language":"English","TimeZone":"UTC+00:00","DeviceModel":")" + std::string(32, 'M') +
         R"(","LockDefault":false})"},
    {"system_zone_out_of_range", plain(system_param_s{1, 34, "", 0}), ""},
    {"system_language_negative", plain(system_param_s{-1, 0, "", 0}), ""},
    {"video_h265", plain(video_param_s{3, 1, 1, 0}),
     R"({"MainFormat":{"Video":{"Encoder":"H.265","DefaultResolution":3}},)"
     R"("SubFormat":{"Video":{"Encoder":"H.265","DefaultResolution":1}},"LockDefault":false})"},
    {"video_h264", plain(video_param_s{0, 2, 0, 1}),
     R"({"MainFormat":{"Video":{"Encoder":"H.264","DefaultResolution":0}},)"
     R"("SubFormat":{"Video":{"Encoder":"H.264","DefaultResolution":2}},"LockDefault":true})"},
    {"osd_old_firmware_gbk", osdFor("V1.9.44", TITLE_UTF8), OSD_HEAD TITLE_GBK OSD_TAIL},
    {"osd_lower_v_new_firmware_utf8", osdFor("v01.09.45", TITLE_UTF8), OSD_HEAD TITLE_UTF8 OSD_TAIL},
    {"osd_empty_version_utf8", osdFor("", TITLE_UTF8), OSD_HEAD TITLE_UTF8 OSD_TAIL},
    {"osd_title_escaped", osdFor("V2.0.0", "a\"b\\c"), OSD_HEAD "a\\\"b\\\\c" OSD_TAIL},
    {"osd_position_out_of_range",
     [](char *buf, int size) { return osd_param_s{1, 1, 4, 0, 0, 0, 1, 0, "x", 0}.toJson(buf, size, false); }, ""},
    {"osd_date_format_out_of_range",
     [](char *buf, int size) { return osd_param_s{1, 1, 0, 6, 0, 0, 1, 0, "x", 0}.toJson(buf, size, false); }, ""},
    {"net",
     [](char *buf, int size) {
         const net_param_s p{2, 0, 0xC0A80064u, 0xFFFFFF00u, 0xC0A80001u, 0x08080404u, 1};
         return p.toJson(buf, size, QString("AA:BB:CC:DD:EE:FF"), "00:11:22:33:44:55", "SN0001");
     },
     R"({"NvrMac":"AA:BB:CC:DD:EE:FF","MAC":"00:11:22:33:44:55","SerialNo":"SN0001","DHCP":false,)"
     R"("Address":"192.168.0.100","Submask":"255.255.255.0","GateWay":"192.168.0.1","DNS":"8.8.4.4",)"
     R"("LockDefault":true})"},
    {"net_dhcp_extremes",
     [](char *buf, int size) {
         const net_param_s p{0, 1, 0u, 0xFFFFFFFFu, 0x0A000001u, 0x01020304u, 0};
         return p.toJson(buf, size, QString(), "", "");
     },
     R"({"NvrMac":"","MAC":"","SerialNo":"","DHCP":true,"Address":"0.0.0.0","Submask":"255.255.255.255",)"
     R"("GateWay":"10.0.0.1","DNS":"1.2.3.4","LockDefault":false})"},
    {"account", plain(account_s{"admin", "pa\"ss", 3, 4, 1}),
     R"({"Name":"admin","Password":"pa\"ss","LockDefault":true})"},
    {"device_time_east", deviceTimeIn("<+0530>-05:30", 1700000000),
     R"({"DateTime":"2023-11-15 03:43:20","UTCDateTime":"2023-11-14 22:13:20"})"},
    {"device_time_west_leap_day", deviceTimeIn("<-0330>+03:30", 951782400),
     R"({"DateTime":"2000-02-28 20:30:00","UTCDateTime":"2000-02-29 00:00:00"})"},
    {"ptz_16_named", [](char *b, int n) { return ptzPresetToJson(b, n, 16, 5); }, R"({"ID":5,"Name":"ggqc_659"})"},
    {"ptz_17", [](char *b, int n) { return ptzPresetToJson(b, n, 17, 6); }, R"({"ID":6})"},
    {"ptz_18", [](char *b, int n) { return ptzPresetToJson(b, n, 18, -1); }, R"({"ID":-1})"},
    {"ptz_15_none", [](char *b, int n) { return ptzPresetToJson(b, n, 15, 5); }, ""},
    {"ptz_19_none", [](char *b, int n) { return ptzPresetToJson(b, n, 19, 5); }, ""},
};

class Bodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Bodies, ExactText)
{
    char buf[4096];
    memset(buf, 'Z', sizeof buf);
    const int length = GetParam().build(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), GetParam().expected);
    EXPECT_EQ(length, static_cast<int>(GetParam().expected.size()));
}

// Cut at every size from nothing to one past the whole text: always terminated, never
// written past size, and the length is what the buffer holds.
TEST_P(Bodies, CutAtBufferSize)
{
    const std::string &full = GetParam().expected;
    for (int size = 0; size <= static_cast<int>(full.size()) + 1; ++size) {
        std::string buf(static_cast<size_t>(size) + 8, 'Z');
        const int length = GetParam().build(&buf[0], size);
        const int kept = size > 0 ? std::min(size - 1, static_cast<int>(full.size())) : 0;
        ASSERT_EQ(length, kept) << "size " << size;
        if (size > 0) {
            ASSERT_EQ(std::string(buf.c_str()), full.substr(0, static_cast<size_t>(kept))) << "size " << size;
        }
        ASSERT_EQ(buf.substr(static_cast<size_t>(size)), std::string(8, 'Z')) << "size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(AllBuilders, Bodies, ::testing::ValuesIn(kBodies),
                         [](const ::testing::TestParamInfo<BodyCase> &info) { return std::string(info.param.name); });

struct VersionCase {
    const char *version;
    bool gbk;
};

class OsdVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OsdVersion, GbkBeforeV010945)
{
    EXPECT_EQ(osdNeedsGbk(GetParam().version), GetParam().gbk);
}

INSTANTIATE_TEST_SUITE_P(Versions, OsdVersion,
                         ::testing::Values(VersionCase{"V1.9.44", true}, VersionCase{"V01.09.45", false},
                                           VersionCase{"v01.09.45", false}, VersionCase{"V1.9.46", false},
                                           VersionCase{"V1.10.0", false}, VersionCase{"V0.99.99", true},
                                           VersionCase{"V2", false}, VersionCase{"V1.9", true},
                                           VersionCase{"V1.9.45.build7", false}, VersionCase{"1.9.45", true},
                                           VersionCase{"Version 2", true}, VersionCase{"V1.9.100", false},
                                           VersionCase{"V99999999999.0.0", false}, VersionCase{"V1.-9.50", true},
                                           VersionCase{"", false}, VersionCase{nullptr, false}));

TEST(SearchRecord, DefaultsOverZeroes)
{
    _tag_wqs_lan_search_userdata_s record;
    memset(&record, 0xA5, sizeof record);
    initSearchRecordDefaults(&record);
    EXPECT_EQ(record.rtsp_port, 554);
    EXPECT_EQ(record.http_port, 80);
    EXPECT_EQ(record.stream_count, 2);
    EXPECT_EQ(record.net_protocol_set, 55);
    record.rtsp_port = record.http_port = record.stream_count = record.net_protocol_set = 0;
    const _tag_wqs_lan_search_userdata_s zero{};
    EXPECT_EQ(memcmp(&record, &zero, sizeof record), 0);
}

} // namespace
