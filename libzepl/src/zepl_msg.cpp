/*
 * zepl_msg.cpp - message building and checking, and the per-code answer waits.
 */
#include "zepl_msg.h"

#include <cstring>

#include "wire.h"

#define LOG_TAG "ZEPL"
#include "log.h"

// Codes that expect no answer (talk data, raw, LAN search) get 0; upgrade start, upgrade-upload
// start and file-upload finish get 30000 ms; the Wi-Fi signal test gets 10000 ms; every other code
// gets 5000 ms. For example, WQP_MSG_REBOOT (0x3A80) falls to the default and waits 5000 ms.
int zepl_msg_wait_ms(uint16_t code)
{
    switch (code) {
    case WQP_MSG_TALK_DATA:
    case WQP_MSG_RAW:
    case WQP_MSG_LAN_SEARCH:
        return 0;
    case WQP_MSG_START_UPGRADE:
    case WQP_MSG_START_UPLOAD_UPGRADE:
    case WQP_MSG_FINISH_UPLOAD_FILE:
        return 30000;
    case WQP_MSG_FT_WIFI_SIGNAL:
        return 10000;
    default:
        return 5000;
    }
}

// Only library results in 100..121 have names; any other value, including a result the camera put
// in its answer, gives null.
const char *zepl_result_name(int result)
{
    switch (result) {
    case 100: return "ZEPL_OK";
    case 101: return "ZEPL_ERR_NOT_INITED";
    case 102: return "ZEPL_ERR_ALREADY_INITED";
    case 103: return "ZEPL_ERR_PARAM";
    case 104: return "ZEPL_ERR_NOT_RUNNING";
    case 105: return "ZEPL_ERR_RUNNING";
    case 106: return "ZEPL_ERR_SERVICE";
    case 107: return "ZEPL_ERR_SEND";
    case 108: return "ZEPL_ERR_NO_RESPONSE";
    case 109: return "ZEPL_ERR_BUF_FULL";
    case 110: return "ZEPL_ERR_NO_MEMORY";
    case 112: return "ZEPL_ERR_BUSY";
    case 121: return "ZEPL_ERR_HANDLE";
    default: return nullptr;
    }
}

int zepl_msg_build(uint8_t *out, size_t capacity, uint16_t code, uint32_t param, uint64_t token,
                   const void *payload, int length)
{
    // A positive length needs a payload, but length 0 with a null payload is accepted.
    if (length < 0 || (length > 0 && !payload))
        return -1;
    // The total is summed in size_t before the capacity check: with the 40-byte header and length
    // 12, out needs 52 bytes and 52 is returned.
    size_t total = (size_t)WQP_MSG_HEADER_SIZE + (size_t)length;
    if (!out || capacity < total)
        return -1;
    // Zero-initialised, so every header field not set below goes out as zero.
    wqp_msg_header_s h = {};
    h.flag = WQP_MSG_FLAG;
    h.version = WQP_VERSION;
    h.code = code;
    h.param = param;
    h.token = token;
    h.length = length;
    wqp_msg_header_encode(&h, out);
    if (length > 0)
        memcpy(out + WQP_MSG_HEADER_SIZE, payload, (size_t)length);
    return (int)total;
}

bool _check_msg_valid(const uint8_t *msg, int length)
{
    wqp_msg_header_s h;
    // The checks run in order (decode, flag, length), and the first failure is logged and ends the
    // check.
    if (!msg || length < WQP_MSG_HEADER_SIZE || !wqp_msg_header_decode(msg, (size_t)length, &h)) {
        ZLOG_E("invalid msg %p-%d", (const void *)msg, length);
        return false;
    }
    if (h.flag != WQP_MSG_FLAG) {
        ZLOG_E("invalid msg flag %x", h.flag);
        return false;
    }
    // The sum is taken in 64 bits so a huge length field cannot overflow int; a message cut short
    // or with trailing bytes is refused.
    if (h.length < 0 || (int64_t)WQP_MSG_HEADER_SIZE + h.length != (int64_t)length) {
        ZLOG_E("invalid msg length %u, %d, %d", (unsigned)WQP_MSG_HEADER_SIZE, h.length, length);
        return false;
    }
    return true;
}
