/*
 * zepl_msg.h - protocol messages: the code table, the result-code names, building a
 * request and checking a received message.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Request codes the PC sends (class in the high byte).
enum wqp_msg_code_e {
    WQP_MSG_TALK_DATA = 0x1700,
    WQP_MSG_RAW = 0x1900,
    WQP_MSG_LAN_SEARCH = 0x2000,
    WQP_MSG_LAN_SEARCH_ANSWER = 0x2100,
    WQP_MSG_LAN_SET_NET = 0x2200,
    WQP_MSG_SET_SYSTEM = 0x3480,
    WQP_MSG_SET_DEVICE_TIME = 0x3481,
    WQP_MSG_SET_AUDIO_ENCODER = 0x3484,
    WQP_MSG_SET_VIDEO_ENCODER = 0x3485,
    WQP_MSG_SET_VIDEO_COLOR = 0x3486,
    WQP_MSG_SET_VIDEO_OSD = 0x3487,
    WQP_MSG_SET_QWT = 0x3492,
    WQP_MSG_SET_LAMP = 0x349A,
    WQP_MSG_SET_GB28181 = 0x349B,
    WQP_MSG_SET_DEFAULT_USER = 0x3684,
    WQP_MSG_GET_STORAGE_INFO = 0x3880,
    WQP_MSG_FORMAT_STORAGE = 0x3881,
    WQP_MSG_DISK_FORMAT_PROGRESS = 0x3982,
    WQP_MSG_REBOOT = 0x3A80,
    WQP_MSG_RESET_SIMPLE = 0x3A81,
    WQP_MSG_RESET_FULL = 0x3A82,
    WQP_MSG_PTZ_BASE = 0x3C00,
    WQP_MSG_REQUEST_IFRAME = 0x4000,
    WQP_MSG_START_TALK = 0x4480,
    WQP_MSG_STOP_TALK = 0x4481,
    WQP_MSG_START_UPGRADE = 0x4680,
    WQP_MSG_START_UPLOAD_UPGRADE = 0x4681,
    WQP_MSG_UPLOAD_UPGRADE = 0x4682,
    WQP_MSG_FINISH_UPLOAD_UPGRADE = 0x4683,
    WQP_MSG_START_UPGRADE_PROGRAM = 0x4684,
    WQP_MSG_UPGRADE_PROGRESS = 0x4685,
    WQP_MSG_FINISH_UPGRADE = 0x4686,
    WQP_MSG_START_IMPORT = 0x4880,
    WQP_MSG_START_UPLOAD_FILE = 0x4881,
    WQP_MSG_UPLOAD_FILE = 0x4882,
    WQP_MSG_FINISH_UPLOAD_FILE = 0x4883,
    WQP_MSG_FINISH_IMPORT = 0x4884,
    WQP_MSG_CLEAR_CUSTOM = 0x4A00,
    WQP_MSG_FT_SPEAKER = 0x4C80,
    WQP_MSG_FT_MIC = 0x4C81,
    WQP_MSG_FT_IRCUT_OFF = 0x4C82,
    WQP_MSG_FT_IRCUT_ON = 0x4C83,
    WQP_MSG_FT_LAMP_OFF = 0x4C84,
    WQP_MSG_FT_LAMP_ON = 0x4C85,
    WQP_MSG_FT_ALARM_IN = 0x4C86,
    WQP_MSG_FT_ALARM_OUT = 0x4C87,
    WQP_MSG_FT_WIFI_SIGNAL = 0x4C88,
    WQP_MSG_FT_WIFI_SPEED = 0x4C89,
    WQP_MSG_FT_MULTI_SENSOR = 0x4C8A,
    WQP_MSG_FT_4G_SIGNAL = 0x4C8B,
    WQP_MSG_FACTORY_TEST_MODE = 0x4CFE,
    WQP_MSG_EVENT = 0x4E80
};

// Classes of messages from the camera (high byte of the code).
enum wqp_msg_class_e {
    WQP_CLASS_VIDEO = 0x10,
    WQP_CLASS_AUDIO = 0x11,
    WQP_CLASS_ENCODE = 0x12,
    WQP_CLASS_LAN_ANSWER = 0x21,
    WQP_CLASS_NOTIFY = 0x42
};

inline int wqp_msg_class(uint16_t code) { return code >> 8; }

// Time the requester waits for the answer to a request code, in ms; 0 when none is awaited.
int zepl_msg_wait_ms(uint16_t code);

// Name of a library result code ("ZEPL_OK", "ZEPL_ERR_PARAM", ...), or null for a camera code.
const char *zepl_result_name(int result);

// Writes header and payload into out; returns the total size, or -1 when out is too small
// or the length is negative.
int zepl_msg_build(uint8_t *out, size_t capacity, uint16_t code, uint32_t param, uint64_t token,
                   const void *payload, int length);

// A message is valid when it has at least 40 bytes, the flag 0xFFE8 and a total size equal
// to 40 plus its length field. Logs why it is not.
bool _check_msg_valid(const uint8_t *msg, int length);
