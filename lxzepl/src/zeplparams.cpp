/*
 * zeplparams.cpp - the JSON bodies of the settings requests, built from their records, and
 * the defaults of a searched-device record.
 */
#include "lxzepl/zepl_params.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <QByteArray>

#include "bodytables.h"
#include "jsonbody.h"
#include "osdtext.h"

namespace {

std::string dottedAddress(uint32_t address)
{
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFFu, (address >> 8) & 0xFFu,
             address & 0xFFu);
    return text;
}

// One stream's part of the video body: {"Video": {"Encoder", "DefaultResolution"}}.
bool addVideoFormat(cJSON *root, const char *key, const char *encoder, int32_t resolution)
{
    // Builds root[key].Video and fills it; both streams are written through this, so they share
    // one layout.
    cJSON *video = addObject(addObject(root, key), "Video");
    return addText(video, "Encoder", encoder) && addNumber(video, "DefaultResolution", resolution);
}

// Unknown date or time formats give null texts, and that fails the whole OSD body instead of
// sending an incomplete title.
bool addTimeTitle(cJSON *root, const osd_param_s &p, const char *position)
{
    cJSON *title = addObject(root, "TimeTitle");
    const char *date = dateFormatText(p.date_format);
    const char *time = timeFormatText(p.time_format);
    return date && time && addBool(title, "Enable", p.time_enable) && addText(title, "Position", position) &&
           addText(title, "DateFormat", date) && addText(title, "TimeFormat", time) &&
           addBool(title, "ShowWeek", p.show_week);
}

bool addChannelTitle(cJSON *root, const osd_param_s &p, const char *position, const QByteArray &text)
{
    // ChannelTitle is an array; this adds a single object to it.
    cJSON *title = appendObject(cJSON_AddArrayToObject(root, "ChannelTitle"));
    return addBool(title, "Enable", p.channel_enable) && addText(title, "Position", position) &&
           addText(title, "Text", text.constData());
}

bool formatTime(const struct tm &t, char *text, size_t size)
{
    // Adds 1900 to the year and 1 to the month, because struct tm counts years from 1900 and
    // months from 0.
    const int n = snprintf(text, size, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                           t.tm_hour, t.tm_min, t.tm_sec);
    // Fails when the text was cut short, meaning n reached the buffer size, or when snprintf
    // reported an error.
    return n > 0 && static_cast<size_t>(n) < size;
}

} // namespace

int audio_param_s::toJson(char *buf, int size) const
{
    CJsonPtr root(cJSON_CreateObject());
    // Every body is built the same way: the && chain stops at the first field that fails, and
    // printBody then gets nullptr instead of a partial object.
    const bool ok = addBool(root.get(), "Enable", enable) && addNumber(root.get(), "InputVolume", input_volume) &&
                    addNumber(root.get(), "OutputVolume", output_volume) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int image_param_s::toJson(char *buf, int size) const
{
    CJsonPtr root(cJSON_CreateObject());
    // Any nonzero video_format is sent as NTSC; only zero means PAL.
    const bool ok = addBool(root.get(), "Mirror", mirror) && addBool(root.get(), "Flip", flip) &&
                    addText(root.get(), "VideoFormat", video_format != 0 ? "NTSC" : "PAL") &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int lamp_param_s::toJson(char *buf, int size) const
{
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = addNumber(root.get(), "LampType", lamp_type) &&
                    addNumber(root.get(), "DayNightSwitch", day_night_switch) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int qwt_param_s::toJson(char *buf, int size) const
{
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = addBool(root.get(), "Enable", enable) && addBool(root.get(), "IPAdaptive", ip_adaptive) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int system_param_s::toJson(char *buf, int size) const
{
    // An unknown language or time zone yields null and fails the body before any field is added.
    const char *languageName = languageText(language);
    const char *zone = timeZoneText(time_zone);
    // An empty device model leaves the DeviceModel key out instead of failing the body.
    const std::string model = fieldText(device_model, sizeof device_model);
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = languageName && zone && addText(root.get(), "Language", languageName) &&
                    addText(root.get(), "TimeZone", zone) &&
                    (model.empty() || addText(root.get(), "DeviceModel", model.c_str())) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int video_param_s::toJson(char *buf, int size) const
{
    // Any nonzero codec is sent as H.265; the same encoder is written for the main and the sub
    // stream.
    const char *encoder = codec != 0 ? "H.265" : "H.264";
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = addVideoFormat(root.get(), "MainFormat", encoder, main_resolution) &&
                    addVideoFormat(root.get(), "SubFormat", encoder, sub_resolution) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int net_param_s::toJson(char *buf, int size, const QString &nvr_mac, const char *mac, const char *serial) const
{
    CJsonPtr root(cJSON_CreateObject());
    // Each of the four IPv4 fields goes through dottedAddress. The temporary UTF-8 bytes of
    // nvr_mac live until the end of the full expression, so the pointer stays valid while it is
    // used.
    const bool ok = addText(root.get(), "NvrMac", nvr_mac.toUtf8().constData()) &&
                    addText(root.get(), "MAC", mac) && addText(root.get(), "SerialNo", serial) &&
                    addBool(root.get(), "DHCP", dhcp) &&
                    addText(root.get(), "Address", dottedAddress(address).c_str()) &&
                    addText(root.get(), "Submask", dottedAddress(submask).c_str()) &&
                    addText(root.get(), "GateWay", dottedAddress(gateway).c_str()) &&
                    addText(root.get(), "DNS", dottedAddress(dns).c_str()) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int osd_param_s::toJson(char *buf, int size, bool gbk) const
{
    const char *timePosition = osdPositionText(time_position);
    const char *channelPosition = osdPositionText(channel_position);
    // gbk chooses how osdTitleText turns the channel text into bytes; the array size is passed
    // along with the field.
    const QByteArray text = osdTitleText(channel_text, sizeof channel_text, gbk);
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = timePosition && channelPosition && addBool(root.get(), "Enable", enable) &&
                    addTimeTitle(root.get(), *this, timePosition) &&
                    addChannelTitle(root.get(), *this, channelPosition, text) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int account_s::toJson(char *buf, int size) const
{
    const std::string name = fieldText(user, sizeof user);
    const std::string secret = fieldText(password, sizeof password);
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = addText(root.get(), "Name", name.c_str()) && addText(root.get(), "Password", secret.c_str()) &&
                    addBool(root.get(), "LockDefault", lock_default);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

int deviceTimeToJson(char *buf, int size, int64_t epoch_seconds)
{
    const time_t instant = static_cast<time_t>(epoch_seconds);
    struct tm local {};
    struct tm utc {};
    char localText[64];
    char utcText[64];
    tzset(); // follow a time-zone change made while the program runs
    // The comparison rejects an epoch_seconds that does not survive the conversion to time_t; both
    // conversions and both formats must succeed, or no fields are added.
    const bool timeOk = static_cast<int64_t>(instant) == epoch_seconds && localtime_r(&instant, &local) &&
                        gmtime_r(&instant, &utc) && formatTime(local, localText, sizeof localText) &&
                        formatTime(utc, utcText, sizeof utcText);
    CJsonPtr root(cJSON_CreateObject());
    const bool ok = timeOk && addText(root.get(), "DateTime", localText) &&
                    addText(root.get(), "UTCDateTime", utcText);
    return printBody(ok ? root.get() : nullptr, buf, size);
}

// Commands outside 16 to 18 give the same nullptr call as a failed body.
int ptzPresetToJson(char *buf, int size, int command, int id)
{
    // Only the three preset commands of wqp_cmd_ptz_e carry a body; 16 also names the preset.
    if (command < 16 || command > 18)
        return printBody(nullptr, buf, size);
    CJsonPtr root(cJSON_CreateObject());
    // ID is always written; Name is added only for command 16.
    const bool ok = addNumber(root.get(), "ID", id) && (command != 16 || addText(root.get(), "Name", "ggqc_659"));
    return printBody(ok ? root.get() : nullptr, buf, size);
}

void initSearchRecordDefaults(_tag_wqs_lan_search_userdata_s *record)
{
    // A null record is ignored. The record is otherwise zeroed and then given defaults, which the
    // parser of an answer can overwrite.
    if (!record)
        return;
    memset(record, 0, sizeof *record);
    record->rtsp_port = 554;
    record->http_port = 80;
    record->stream_count = 2;
    record->net_protocol_set = 55;
}
