/*
 * zepl_params.h - the plain records that cross lxzepl's interface: settings records with
 * their JSON body builders, the searched-device record, codec, signal and storage reports,
 * and the header of a frame read from a stream ring. Layouts are fixed (checked below).
 *
 * Builders write the unformatted JSON text into buf (cut at size, always terminated) and
 * return the text length; 0 or less means the body could not be built.
 */
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "lxzepl/lxzepl_global.h"

struct LXZEPL_EXPORT audio_param_s {
    int32_t enable;
    int32_t input_volume;
    int32_t output_volume;
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

struct LXZEPL_EXPORT image_param_s {
    int32_t flip;
    int32_t mirror;
    int32_t video_format; // 0 PAL, non-zero NTSC
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

struct LXZEPL_EXPORT lamp_param_s {
    int32_t lamp_type;
    int32_t day_night_switch;
    int32_t reserved1;
    int32_t reserved2;
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

struct LXZEPL_EXPORT qwt_param_s {
    int32_t enable;
    int32_t ip_adaptive;
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

struct LXZEPL_EXPORT system_param_s {
    int32_t language;  // index into the language table
    int32_t time_zone; // index into the time-zone table
    char device_model[32];
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

struct LXZEPL_EXPORT video_param_s {
    int32_t main_resolution;
    int32_t sub_resolution;
    int32_t codec; // 0 H.264, non-zero H.265
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

struct LXZEPL_EXPORT net_param_s {
    int32_t address_mode; // the program's form mode; no body carries it
    int32_t dhcp;
    uint32_t address; // IPv4, first octet in the most significant byte
    uint32_t submask;
    uint32_t gateway;
    uint32_t dns;
    int32_t lock_default;
    // The LAN network body for the camera with this MAC and serial number.
    int toJson(char *buf, int size, const QString &nvr_mac, const char *mac, const char *serial) const;
};

struct LXZEPL_EXPORT osd_param_s {
    int32_t enable;
    int32_t time_enable;
    int32_t time_position;
    int32_t date_format;
    int32_t time_format;
    int32_t show_week;
    int32_t channel_enable;
    int32_t channel_position;
    char channel_text[64]; // UTF-8
    int32_t lock_default;
    // gbk: the camera's firmware is older than V01.09.45 and takes the title in GBK.
    int toJson(char *buf, int size, bool gbk) const;
};

struct LXZEPL_EXPORT account_s {
    char user[32];
    char password[32];
    int32_t reserved1;
    int32_t reserved2;
    int32_t lock_default;
    int toJson(char *buf, int size) const;
};

// The device time body for an instant (seconds since the epoch): local time and UTC.
LXZEPL_EXPORT int deviceTimeToJson(char *buf, int size, int64_t epoch_seconds);
// The PTZ preset body for commands 16, 17 and 18; 0 (no body) for any other command.
LXZEPL_EXPORT int ptzPresetToJson(char *buf, int size, int command, int id);
// True when a software version ("V%d.%d.%d", any case) is older than V01.09.45, so OSD
// titles go in GBK.
LXZEPL_EXPORT bool osdNeedsGbk(const char *software_version);

// The searched-device record (536 bytes); crosses the library boundary by value.
struct _tag_wqs_lan_search_userdata_s {
    uint32_t device_type; // 0xA0000001 IPC, 0xA0000002 NVR
    char model[32];
    char model2[32];
    char device_name[32];
    char software_version[24];
    char mac[20];
    char cloud_id[36];
    char serial_no[32];
    int32_t tcp_port;
    int32_t dhcp;
    char address[16];
    char submask[16];
    char gateway[16];
    char dns[16];
    int32_t qwt_enable;
    int32_t ip_adaptive;
    int32_t lamp_type;
    int32_t day_night_switch;
    int32_t p2p_enable;
    char p2p_id[32];
    char p2p_qrcode[128];
    uint64_t device_run_time;
    uint64_t receive_time; // ms since system start when parsed
    int32_t eth_support;
    int32_t wifi_support;
    int32_t cellular_support;
    int32_t lens_count;
    int32_t net_type;
    int32_t rtsp_port;
    int32_t http_port;
    int32_t p2p_type;
    int32_t stream_count;
    int32_t net_protocol_set; // bit 4 (16): the camera has a command channel
    int32_t reserved1;
    int32_t status_flag;
    int32_t lan_service; // 1 broadcast, 2 multicast: the path the answer came on
    int32_t reserved2;
};

static_assert(sizeof(_tag_wqs_lan_search_userdata_s) == 536, "search record is 536 bytes");
static_assert(offsetof(_tag_wqs_lan_search_userdata_s, model) == 4 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, software_version) == 100 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, mac) == 124 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, cloud_id) == 144 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, serial_no) == 180 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, tcp_port) == 212 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, address) == 220 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, dns) == 268 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, qwt_enable) == 284 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, p2p_id) == 304 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, p2p_qrcode) == 336 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, device_run_time) == 464 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, receive_time) == 472 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, eth_support) == 480 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, net_type) == 496 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, rtsp_port) == 500 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, stream_count) == 512 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, net_protocol_set) == 516 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, status_flag) == 524 &&
                  offsetof(_tag_wqs_lan_search_userdata_s, lan_service) == 528,
              "search record offsets");

// Defaults written into a zeroed record before parsing, and into every new device object.
LXZEPL_EXPORT void initSearchRecordDefaults(_tag_wqs_lan_search_userdata_s *record);

struct _tag_venc_param_s {
    int32_t codec; // 1 H.264, 2 H.265
    int32_t width;
    int32_t height;
    int32_t framerate_num;
    int32_t framerate_den;
    int32_t reserved;
};

struct _tag_aenc_param_s {
    int32_t codec; // 33 G.711 A-law, 34 G.711 mu-law, 35 PCM
    int32_t sample_rate;
    int32_t bit_width;
    int32_t channels;
};

struct DevWifiData {
    int32_t quality;
    int32_t signal;
    int32_t noise;
};

struct Dev4gSignal {
    int32_t signal_dbm;
    int32_t noise;
};

struct StorageDisk {
    int32_t status;
    int32_t partitions;
    int32_t total_space;
    int32_t free_space;
};

// The header of a frame read with readFrame; the frame's data follows it directly.
#define ZEPL_FRAME_MARKER 305419896u
struct _tag_wqp_frame_header {
    uint32_t marker;
    uint32_t word1;       // video: the sixth 16-bit attribute; audio: 4
    uint32_t data_length;
    uint32_t words[5];    // video: attributes one to five; audio: attr 1, attr 2, width, 1, 0x10000
    uint64_t attr64;
    uint32_t padding;     // 0 to 7 zero bytes after the data
    uint32_t reserved;
};
static_assert(sizeof(_tag_wqp_frame_header) == 48, "frame header is 48 bytes");
static_assert(offsetof(_tag_wqp_frame_header, attr64) == 32 && offsetof(_tag_wqp_frame_header, padding) == 40,
              "frame header offsets");
