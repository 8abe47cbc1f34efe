/*
 * hmessageparse.cpp - parsers of the JSON answers cameras send. The texts come off the
 * network, so every value is type-checked before use and every copy is bounded.
 */
#include "hmessageparse.h"

#include <cstring>
#include <ctime>
#include <string>

#include <QByteArray>
#include <QtGlobal>

#include "decimalscan.h"
#include "jsonbody.h"

namespace {

// Values written to device_type for an "IPC" or "NVR" answer.
constexpr uint32_t kDeviceIpc = 0xA0000001u;
constexpr uint32_t kDeviceNvr = 0xA0000002u;

// Null for a null text, a length of 0 or less, or text cJSON rejects, so each caller tests one
// pointer; the returned CJsonPtr frees the tree on every return path.
CJsonPtr parseText(const char *text, int length)
{
    if (!text || length <= 0)
        return nullptr;
    // Parsed from a terminated copy: cJSON releases before 1.7.18 read one byte past a
    // length-bounded text that ends inside a string escape.
    const std::string copy(text, static_cast<size_t>(length));
    return CJsonPtr(cJSON_ParseWithLength(copy.c_str(), copy.size()));
}

// The text for a log line; the answer need not be terminated.
QByteArray logText(const char *text, int length)
{
    return (text && length > 0) ? QByteArray(text, length) : QByteArray();
}

// Null when the key is missing or holds a non-string, so a number where text is expected counts as
// absent.
const char *textValue(const cJSON *object, const char *key)
{
    const cJSON *item = cJSON_GetObjectItem(object, key);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

// Numbers through their (saturated) integer value, true as 1 and false as 0.
bool readInt(const cJSON *object, const char *key, int32_t *value)
{
    const cJSON *item = cJSON_GetObjectItem(object, key);
    if (cJSON_IsNumber(item))
        *value = item->valueint;
    else if (cJSON_IsBool(item))
        *value = cJSON_IsTrue(item) ? 1 : 0;
    else
        return false;
    return true;
}

// A missing key and a key of the wrong type both get the fallback.
void readIntOr(const cJSON *object, const char *key, int32_t *value, int32_t fallback)
{
    if (!readInt(object, key, value))
        *value = fallback;
}

// Copies text into a field of width bytes, zero-filled and terminated. A cut never splits a
// UTF-8 sequence, so the program never shows half a character at the end of a long name.
void copyField(char *field, size_t width, const char *text)
{
    size_t length = strlen(text);
    // Example with width 8 and a 10-byte text: length becomes 7; while text[length] is a
    // continuation byte (10xxxxxx) the loop steps back, at most three times, to the lead byte of
    // that sequence, and the whole sequence is then left out of the copy.
    if (length >= width) {
        length = width - 1;
        for (int back = 0; back < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
             ++back)
            --length;
    }
    // Zero-filling the whole width first leaves no stale bytes after the text and always leaves a
    // terminator.
    memset(field, 0, width);
    memcpy(field, text, length);
}

// A missing or non-string key leaves the field untouched, which is why readOptionalKeys clears
// such fields itself.
bool readText(const cJSON *object, const char *key, char *field, size_t width)
{
    const char *text = textValue(object, key);
    if (!text)
        return false;
    copyField(field, width, text);
    return true;
}

uint64_t millisecondsSinceBoot()
{
    // CLOCK_BOOTTIME keeps counting through suspend, as the tick count of the original
    // platform does, and never steps back.
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Example: 5 s and 250000000 ns give 5250 ms.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// A run time outside the unsigned 64-bit range (negative, NaN, too large) would make the
// conversion undefined; it is clamped instead.
uint64_t runTime(const cJSON *object)
{
    const cJSON *item = cJSON_GetObjectItem(object, "DeviceRunTime");
    if (!cJSON_IsNumber(item))
        return 0;
    // !(seconds > 0) also rejects NaN, because every comparison with NaN is false; 2^64 is the
    // first value out of range, and fractions are cut off, e.g. 12.9 gives 12.
    const double seconds = item->valuedouble;
    if (!(seconds > 0))
        return 0;
    if (seconds >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(seconds);
}

// The required keys after "DeviceType", in the order checked; their error codes are
// 15, 20, ... 70 in this order.
int readRequiredKeys(const cJSON *root, _tag_wqs_lan_search_userdata_s *r)
{
    // Returns 0 when every key is read, otherwise the code of the first failure; fields read
    // before that failure stay written.
    const char *type = textValue(root, "DeviceType");
    if (!type)
        return 5;
    if (strcmp(type, "IPC") == 0)
        r->device_type = kDeviceIpc;
    else if (strcmp(type, "NVR") == 0)
        r->device_type = kDeviceNvr;
    else
        return 10;
    // Each entry reads either text, bounded by its field's own size, or a number when text is
    // null.
    const struct {
        const char *key;
        char *text; // null for a number
        size_t width;
        int32_t *number;
    } keys[] = {
        {"SerialNo", r->serial_no, sizeof r->serial_no, nullptr},
        {"CloudID", r->cloud_id, sizeof r->cloud_id, nullptr},
        {"DeviceModel", r->model, sizeof r->model, nullptr},
        {"DeviceName", r->device_name, sizeof r->device_name, nullptr},
        {"DHCP", nullptr, 0, &r->dhcp},
        {"Address", r->address, sizeof r->address, nullptr},
        {"Submask", r->submask, sizeof r->submask, nullptr},
        {"GateWay", r->gateway, sizeof r->gateway, nullptr},
        {"DNS", r->dns, sizeof r->dns, nullptr},
        {"MAC", r->mac, sizeof r->mac, nullptr},
        {"TCPPort", nullptr, 0, &r->tcp_port},
        {"SoftwareVersion", r->software_version, sizeof r->software_version, nullptr},
    };
    // Example: a missing "CloudID", the second key, stops the loop with 20; a missing
    // "SoftwareVersion", the twelfth, gives 70.
    int code = 15;
    for (const auto &k : keys) {
        const bool found = k.text ? readText(root, k.key, k.text, k.width) : readInt(root, k.key, k.number);
        if (!found)
            return code;
        code += 5;
    }
    return 0;
}

// A numeric or boolean "NetType" wins, even when it is 0, and "NetInterface" is then never looked
// at; an unknown or missing interface name gives 0.
int32_t netTypeOf(const cJSON *root)
{
    int32_t type = 0;
    if (readInt(root, "NetType", &type))
        return type;
    const char *name = textValue(root, "NetInterface");
    if (!name)
        return 0;
    if (strcmp(name, "eth0") == 0)
        return 1;
    if (strcmp(name, "wlan0") == 0)
        return 2;
    if (strcmp(name, "usb0") == 0)
        return 4;
    return 0;
}

void readOptionalKeys(const cJSON *root, _tag_wqs_lan_search_userdata_s *r)
{
    const struct {
        const char *key;
        int32_t *field;
        int32_t fallback;
    } numbers[] = {
        {"QWTEnable", &r->qwt_enable, -1},        {"IPAdaptive", &r->ip_adaptive, -1},
        {"LampType", &r->lamp_type, -1},          {"DayNightSwitch", &r->day_night_switch, -1},
        {"P2PEnable", &r->p2p_enable, 0},         {"EthSupport", &r->eth_support, 0},
        {"WifiSupport", &r->wifi_support, 0},     {"CellularSupport", &r->cellular_support, 0},
        {"LensCount", &r->lens_count, 1},         {"RTSPPort", &r->rtsp_port, 554},
        {"HTTPPort", &r->http_port, 80},          {"P2PType", &r->p2p_type, 0},
        {"StreamCount", &r->stream_count, 2},     {"NetProtocolSet", &r->net_protocol_set, 55},
    };
    // Every numeric optional field is written, with its fallback when absent, so none keeps a
    // value from an earlier record.
    for (const auto &n : numbers)
        readIntOr(root, n.key, n.field, n.fallback);
    // A missing text key clears the field to zeros rather than keeping its old content.
    if (!readText(root, "DeviceModel2", r->model2, sizeof r->model2))
        copyField(r->model2, sizeof r->model2, "");
    if (!readText(root, "P2PPID", r->p2p_id, sizeof r->p2p_id))
        copyField(r->p2p_id, sizeof r->p2p_id, "");
    if (!readText(root, "P2PQRCode", r->p2p_qrcode, sizeof r->p2p_qrcode))
        copyField(r->p2p_qrcode, sizeof r->p2p_qrcode, "");
    r->device_run_time = runTime(root);
    r->net_type = netTypeOf(root);

    // Status bits only raise flags to 1 over what the numeric keys gave: bit 0 qwt_enable, bit 1
    // ip_adaptive, bit 2 p2p_enable, bit 3 status_flag. A clear bit leaves the field alone, e.g.
    // Status 5 sets qwt_enable and p2p_enable. status_flag is reset first, so only bit 3 sets it.
    int32_t bits = 0;
    r->status_flag = 0;
    if (readInt(root, "Status", &bits)) {
        if (bits & 1)
            r->qwt_enable = 1;
        if (bits & 2)
            r->ip_adaptive = 1;
        if (bits & 4)
            r->p2p_enable = 1;
        if (bits & 8)
            r->status_flag = 1;
    }
    // Likewise bit 0 sets Ethernet, bit 1 Wi-Fi and bit 2 cellular support over the values
    // "EthSupport" and the other support keys gave; without the key nothing changes.
    if (readInt(root, "NetTypeSet", &bits)) {
        if (bits & 1)
            r->eth_support = 1;
        if (bits & 2)
            r->wifi_support = 1;
        if (bits & 4)
            r->cellular_support = 1;
    }
}

// Codes 2 to 8 follow the order of the checks; codec, width and height set before a later failure
// stay written.
int readVideo(const cJSON *root, _tag_venc_param_s *video)
{
    const cJSON *part = cJSON_GetObjectItem(root, "Video");
    if (!cJSON_IsObject(part))
        return 2;
    const char *encoder = textValue(part, "Encoder");
    if (!encoder)
        return 3;
    if (strcmp(encoder, "H.265") == 0)
        video->codec = 2;
    else if (strcmp(encoder, "H.264") == 0)
        video->codec = 1;
    else
        return 4;
    const char *resolution = textValue(part, "Resolution");
    if (!resolution)
        return 5;
    int width = 0;
    int height = 0;
    const char *p = resolution;
    // Example: "1920*1080" gives width 1920 and height 1080; the '*' is only tested once the width
    // has scanned, and characters after the height are not examined here.
    if (!scanDecimal(&p, &width) || *p++ != '*' || !scanDecimal(&p, &height) || width <= 0 || height <= 0)
        return 6;
    video->width = width;
    video->height = height;
    // The denominator is read first, so when both are missing the code is 7.
    if (!readInt(part, "FramerateDen", &video->framerate_den))
        return 7;
    if (!readInt(part, "FramerateNum", &video->framerate_num))
        return 8;
    return 0;
}

// An "AudioEnable" of 0 or false returns success before "Audio" is looked at, so a missing audio
// part is then no error; any nonzero value, true included, requires it.
int readAudio(const cJSON *root, _tag_aenc_param_s *audio)
{
    int32_t enabled = 0;
    if (!readInt(root, "AudioEnable", &enabled))
        return 9;
    if (enabled == 0)
        return 0;
    const cJSON *part = cJSON_GetObjectItem(root, "Audio");
    if (!cJSON_IsObject(part))
        return 10;
    const char *encoder = textValue(part, "Encoder");
    if (!encoder)
        return 11;
    if (strcmp(encoder, "G711A") == 0)
        audio->codec = 33;
    else if (strcmp(encoder, "G711U") == 0)
        audio->codec = 34;
    else if (strcmp(encoder, "PCM") == 0)
        audio->codec = 35;
    else
        return 12;
    if (!readInt(part, "SampleRate", &audio->sample_rate))
        return 13;
    if (!readInt(part, "BitWidth", &audio->bit_width))
        return 14;
    if (!readInt(part, "ChannelNum", &audio->channels))
        return 15;
    return 0;
}

} // namespace

// The receive time is stamped before the key checks, so a record rejected for a missing key still
// carries it; optional keys are read only once every required key has been read.
int HMessageParse::parseLanSearchData(const char *text, int length, _tag_wqs_lan_search_userdata_s *record)
{
    if (!record) {
        qCritical("no record to fill");
        return -1;
    }
    const CJsonPtr root = parseText(text, length);
    if (!root) {
        qCritical("invalid msg [%s]", logText(text, length).constData());
        qCritical(" throw err %d", 1);
        return -1;
    }
    record->receive_time = millisecondsSinceBoot();
    const int error = readRequiredKeys(root.get(), record);
    if (error != 0) {
        qCritical(" throw err %d", error);
        return -1;
    }
    readOptionalKeys(root.get(), record);
    return 0;
}

int HMessageParse::parseCodecInfo(const char *text, int length, _tag_venc_param_s *video, _tag_aenc_param_s *audio)
{
    if (!video || !audio) {
        qCritical("no codec records to fill");
        return -1;
    }
    const CJsonPtr root = parseText(text, length);
    // With no tree the error is 1 and neither part is read; audio is read only after video
    // succeeded, so a video failure leaves audio untouched.
    int error = root ? readVideo(root.get(), video) : 1;
    if (error == 0)
        error = readAudio(root.get(), audio);
    if (error != 0) {
        qCritical(" parse codec json [%s] err = %d", logText(text, length).constData(), error);
        return -1;
    }
    return 0;
}

int HMessageParse::parseWifiData(const char *text, int length, DevWifiData *data)
{
    if (!data) {
        qCritical("no signal record to fill");
        return -1;
    }
    const CJsonPtr root = parseText(text, length);
    // The else-if chain stops at the first missing key; values read before it stay written.
    int error = 0;
    if (!root)
        error = 1;
    else if (!readInt(root.get(), "Quality", &data->quality))
        error = 2;
    else if (!readInt(root.get(), "Signal", &data->signal))
        error = 3;
    else if (!readInt(root.get(), "Noise", &data->noise))
        error = 4;
    if (error != 0) {
        qCritical("eno = %d", error);
        return -1;
    }
    return 0;
}

int HMessageParse::parse4gSignal(const char *text, int length, Dev4gSignal *data)
{
    // dBm of the signal levels 0 to 4 the modem reports.
    static const int32_t kLevelDbm[] = {-10000, -104, -86, -76, -69};
    if (!data) {
        qCritical("no signal record to fill");
        return -1;
    }
    const CJsonPtr root = parseText(text, length);
    int32_t level = 0;
    int error = 0;
    if (!root) {
        error = 1;
    } else if (!readInt(root.get(), "Signal", &level)) {
        error = 2;
    } else {
        // A level outside 0 to 4 is no error: signal_dbm keeps its previous value, but "Noise" is
        // still required. Example: level 2 gives -86.
        if (level >= 0 && level <= 4)
            data->signal_dbm = kLevelDbm[level];
        if (!readInt(root.get(), "Noise", &data->noise))
            error = 3;
    }
    if (error != 0) {
        qCritical("eno = %d", error);
        return -1;
    }
    return 0;
}

int HMessageParse::parseStorageDisk(const char *text, int length, StorageDisk *disk)
{
    if (!disk) {
        qCritical("no disk record to fill");
        return -1;
    }
    const CJsonPtr root = parseText(text, length);
    // No tree, a missing or non-array "Disk", or an empty array all give status 0 and success;
    // only the first entry is ever read.
    const cJSON *disks = root ? cJSON_GetObjectItem(root.get(), "Disk") : nullptr;
    const cJSON *first = cJSON_IsArray(disks) ? cJSON_GetArrayItem(disks, 0) : nullptr;
    if (!first) {
        disk->status = 0;
        return 0;
    }
    // These reads ignore failure, so absent keys keep whatever the fields already held.
    readInt(first, "PartitionNumber", &disk->partitions);
    readInt(first, "TotalSpace", &disk->total_space);
    readInt(first, "FreeSpace", &disk->free_space);
    // Status 2 is set only when "Status" is absent and total_space is 0, whether it was read just
    // now or already held that value.
    if (!readInt(first, "Status", &disk->status) && disk->total_space == 0)
        disk->status = 2;
    return 0;
}
