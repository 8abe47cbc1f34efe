/*
 * devparams.h - the plain parameter records that the forms, the command line and the PTZ
 * panel fill and the device worker hands to a camera. Each has the layout of the lxzepl
 * struct it becomes (checked below) and travels in a QVariant under its own type name.
 */
#pragma once

#include <QMetaType>
#include <cstddef>
#include <cstdint>

#include "lxzepl/zepl_params.h"

struct DevVideoPara {
    int32_t mainResolution;
    int32_t subResolution;
    int32_t codec; // 0 H.264, 1 H.265
    int32_t lockDefault;
};

struct DevAudioPara {
    int32_t enable;
    int32_t inputVolume;
    int32_t outputVolume;
    int32_t lockDefault;
};

struct DevImagePara {
    int32_t flip;
    int32_t mirror;
    int32_t videoFormat; // 0 PAL, 1 NTSC
    int32_t lockDefault;
};

struct DevLampPara {
    int32_t lampType;
    int32_t dayNightSwitch;
    int32_t reserved1; // carried unchanged; no request uses it
    int32_t reserved2;
    int32_t lockDefault;
};

struct DevQWTPara {
    int32_t enable;
    int32_t ipAdaptive;
    int32_t lockDefault;
};

struct DevNetPara {
    int32_t mode; // 0 DHCP, 1 static, 2 ascending range from the address
    int32_t dhcp;
    uint32_t address; // IPv4, first octet in the most significant byte
    uint32_t submask;
    uint32_t gateway;
    uint32_t dns;
    int32_t lockDefault;
};

struct DevOSDPara {
    int32_t enable;
    int32_t timeEnable;
    int32_t timePosition;
    int32_t dateFormat;
    int32_t timeFormat;
    int32_t showWeek;
    int32_t channelEnable;
    int32_t channelPosition;
    char channelText[64]; // UTF-8, zero-terminated
    int32_t lockDefault;
};

struct DevSystemPara {
    int32_t language;
    int32_t timeZone;
    char deviceModel[32];
    int32_t lockDefault;
};

struct DevAccountPara {
    char userName[32];
    char password[32];
    int32_t reserved1;
    int32_t reserved2;
    int32_t lockDefault;
};

struct DevPtzPara {
    int32_t command; // wqp_cmd_ptz_e
    int32_t value1;
    int32_t value2; // the preset number for the preset commands
};

Q_DECLARE_METATYPE(DevVideoPara)
Q_DECLARE_METATYPE(DevAudioPara)
Q_DECLARE_METATYPE(DevImagePara)
Q_DECLARE_METATYPE(DevLampPara)
Q_DECLARE_METATYPE(DevQWTPara)
Q_DECLARE_METATYPE(DevNetPara)
Q_DECLARE_METATYPE(DevOSDPara)
Q_DECLARE_METATYPE(DevSystemPara)
Q_DECLARE_METATYPE(DevAccountPara)
Q_DECLARE_METATYPE(DevPtzPara)

// The registered type id of a record, registered under its exact name on first use.
template <class T>
int devParaTypeId();

// Registers every record type; safe to call any number of times from any thread.
void registerDevParaTypes();

// Copies a text into a fixed field as UTF-8, cut so that the terminator fits and no
// character is split; the rest of the field is zeroed.
void copyTextField(char *field, size_t size, const QString &text);
// The text of a fixed field up to its first zero byte (or the whole field).
QString textField(const char *field, size_t size);
// A search record's serial number (the device map's key) and its address, as text.
QString serialOf(const _tag_wqs_lan_search_userdata_s &record);
QString addressOf(const _tag_wqs_lan_search_userdata_s &record);

#define DEVPARA_SAME_LAYOUT(REC, LX)                                                          \
    static_assert(sizeof(REC) == sizeof(LX) && alignof(REC) == alignof(LX),                   \
                  #REC " has the layout of " #LX)
DEVPARA_SAME_LAYOUT(DevVideoPara, video_param_s);
DEVPARA_SAME_LAYOUT(DevAudioPara, audio_param_s);
DEVPARA_SAME_LAYOUT(DevImagePara, image_param_s);
DEVPARA_SAME_LAYOUT(DevLampPara, lamp_param_s);
DEVPARA_SAME_LAYOUT(DevQWTPara, qwt_param_s);
DEVPARA_SAME_LAYOUT(DevNetPara, net_param_s);
DEVPARA_SAME_LAYOUT(DevOSDPara, osd_param_s);
DEVPARA_SAME_LAYOUT(DevSystemPara, system_param_s);
DEVPARA_SAME_LAYOUT(DevAccountPara, account_s);
#undef DEVPARA_SAME_LAYOUT
static_assert(offsetof(DevOSDPara, channelText) == offsetof(osd_param_s, channel_text) &&
                  offsetof(DevSystemPara, deviceModel) == offsetof(system_param_s, device_model) &&
                  offsetof(DevAccountPara, password) == offsetof(account_s, password) &&
                  offsetof(DevNetPara, dns) == offsetof(net_param_s, dns),
              "record text and address fields sit where lxzepl expects them");
static_assert(sizeof(DevPtzPara) == 12, "PTZ record is three ints");
