/*
 * zepl_sdk_cmd.cpp - the command exports: one request each, with the code, parameter,
 * payload and answer wait of the protocol table, returning the camera's result.
 */
#include <cstring>

#include "zepl_msg.h"
#include "zepl_pending.h"
#include "zepl_sdk_state.h"

#define LOG_TAG "ZEPL"
#include "log.h"

namespace {

// A settings command carrying a JSON payload.
int payload_command(ZEPL_HANDLE handle, uint16_t code, const char *payload, int length, const char *refusal)
{
    // The library and handle are checked before the payload, so an unstarted library reports that
    // error first.
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    // A null or empty payload is refused, and the message logged is the one passed by the export.
    if (!payload || length <= 0) {
        ZLOG_E("%s", refusal);
        return ZEPL_ERR_PARAM;
    }
    // Settings always go with parameter 0, and the request's result is returned unchanged.
    return zepl_request_result(handle, code, 0, payload, length);
}

// The parameter defaults to 0; among the exports only ZEPL_RequestVideoIFrame passes one.
int plain_command(ZEPL_HANDLE handle, uint16_t code, uint32_t param = 0)
{
    int r = _check_sdk_init_and_handle(handle);
    return r != ZEPL_OK ? r : zepl_request_result(handle, code, param, nullptr, 0);
}

// Copies the answer's text into the caller's buffer (cut to fit, always terminated) and
// reports the full length; without a payload the buffer and size stay as they were.
void copy_answer_text(const zepl_pending_req_s *answer, char *buffer, int *size)
{
    // Nothing is touched when the answer has no payload, or when the buffer or size is null or not
    // positive.
    if (answer->payload_length <= 0 || !buffer || !size || *size <= 0)
        return;
    // With a 100-byte answer and *size 64, 63 bytes plus a zero are copied and *size becomes 100,
    // so a result at or above the caller's size means the text was cut. With a 10-byte answer, 10
    // bytes are copied and *size becomes 10.
    int n = answer->payload_length < *size - 1 ? answer->payload_length : *size - 1;
    memcpy(buffer, answer->payload, (size_t)n);
    buffer[n] = '\0';
    *size = answer->payload_length;
}

int text_command(ZEPL_HANDLE handle, uint16_t code, uint32_t param, const void *payload, int length, char *buffer,
                 int *size)
{
    zepl_pending_req_s *answer = nullptr;
    // The answer wait comes from the per-code table, e.g. 10000 ms for the Wi-Fi signal test.
    int r = _send_req_recv_rsp(handle, code, param, payload, length, zepl_msg_wait_ms(code), &answer);
    // On a send error or a missing answer, the result is returned as is and the buffer is left
    // alone.
    if (r != ZEPL_OK || !answer)
        return r;
    copy_answer_text(answer, buffer, size);
    // The camera's result is read from the answer header before the request is freed.
    r = answer->header.result;
    zepl_pending_free(answer);
    return r;
}

} // namespace

// Expands to one exported function per line below, each forwarding its fixed code and refusal
// message to payload_command.
#define SETTINGS_EXPORT(name, code, refusal)                                                  \
    extern "C" ZEPL_API int name(ZEPL_HANDLE handle, const char *payload, int length)         \
    {                                                                                         \
        return payload_command(handle, code, payload, length, refusal);                       \
    }

SETTINGS_EXPORT(ZEPL_SetDeviceTime, WQP_MSG_SET_DEVICE_TIME, "time can not be null")
SETTINGS_EXPORT(ZEPL_SetSystem, WQP_MSG_SET_SYSTEM, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetVideoEncoder, WQP_MSG_SET_VIDEO_ENCODER, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetAudioEncoder, WQP_MSG_SET_AUDIO_ENCODER, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetVideoOSD, WQP_MSG_SET_VIDEO_OSD, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetVideoColor, WQP_MSG_SET_VIDEO_COLOR, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetQWT, WQP_MSG_SET_QWT, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetLamp, WQP_MSG_SET_LAMP, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetDefaultUser, WQP_MSG_SET_DEFAULT_USER, "param can not be null")
SETTINGS_EXPORT(ZEPL_SetGB28181, WQP_MSG_SET_GB28181, "param can not be null")

#define PLAIN_EXPORT(name, code)                                                              \
    extern "C" ZEPL_API int name(ZEPL_HANDLE handle) { return plain_command(handle, code); }

PLAIN_EXPORT(ZEPL_RebootDevice, WQP_MSG_REBOOT)
PLAIN_EXPORT(ZEPL_FormatStorageDisk, WQP_MSG_FORMAT_STORAGE)
PLAIN_EXPORT(ZEPL_StartTalk, WQP_MSG_START_TALK)
PLAIN_EXPORT(ZEPL_StopTalk, WQP_MSG_STOP_TALK)
PLAIN_EXPORT(ZEPL_FactoryTestMic, WQP_MSG_FT_MIC)
PLAIN_EXPORT(ZEPL_FactoryTestSpeaker, WQP_MSG_FT_SPEAKER)
PLAIN_EXPORT(ZEPL_FactoryTestAlarmIn, WQP_MSG_FT_ALARM_IN)
PLAIN_EXPORT(ZEPL_FactoryTestAlarmOut, WQP_MSG_FT_ALARM_OUT)
PLAIN_EXPORT(ZEPL_FactoryTestWifiSpeed, WQP_MSG_FT_WIFI_SPEED)
PLAIN_EXPORT(ZEPL_FactoryTestMultiSensor, WQP_MSG_FT_MULTI_SENSOR)
PLAIN_EXPORT(ZEPL_ClearCustomData, WQP_MSG_CLEAR_CUSTOM)

extern "C" ZEPL_API int ZEPL_ResetDevice(ZEPL_HANDLE handle, int flag)
{
    // A non-zero flag sends the full reset (0x3A82) and zero sends the simple one (0x3A81);
    // ZEPL_FactoryTestIRCut and ZEPL_FactoryTestLamp below choose between on and off the same way.
    return plain_command(handle, flag ? WQP_MSG_RESET_FULL : WQP_MSG_RESET_SIMPLE);
}

extern "C" ZEPL_API int ZEPL_FactoryTestIRCut(ZEPL_HANDLE handle, int flag)
{
    return plain_command(handle, flag ? WQP_MSG_FT_IRCUT_ON : WQP_MSG_FT_IRCUT_OFF);
}

extern "C" ZEPL_API int ZEPL_FactoryTestLamp(ZEPL_HANDLE handle, int flag)
{
    return plain_command(handle, flag ? WQP_MSG_FT_LAMP_ON : WQP_MSG_FT_LAMP_OFF);
}

extern "C" ZEPL_API int ZEPL_RequestVideoIFrame(ZEPL_HANDLE handle, int value)
{
    // The value goes out as the header parameter reinterpreted as unsigned, so -1 is sent as
    // 0xFFFFFFFF.
    return plain_command(handle, WQP_MSG_REQUEST_IFRAME, (uint32_t)value);
}

extern "C" ZEPL_API int ZEPL_PtzControl(ZEPL_HANDLE handle, int cmd, int value, const uint8_t *payload, int length,
                                        char *answer, int *size)
{
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    // The low byte is cmd + 0x80 taken mod 256: cmd 0 gives 0x3C80, cmd 5 gives 0x3C85, cmd 0x80
    // wraps to 0x3C00, and cmd -1 gives 0x3C7F.
    uint16_t code = (uint16_t)(WQP_MSG_PTZ_BASE + ((cmd + 0x80) & 0xFF));
    // A null payload forces length 0, so no body is sent. A null answer or size here only skips
    // the copy, since PTZ does not require an answer buffer.
    return text_command(handle, code, (uint32_t)value, payload, payload ? length : 0, answer, size);
}

extern "C" ZEPL_API int ZEPL_GetStorageDiskInfo(ZEPL_HANDLE handle, char *answer, int *size)
{
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    // Unlike PTZ, this export requires a usable answer buffer before any request is sent.
    if (!answer || !size || *size <= 0)
        return ZEPL_ERR_PARAM;
    return text_command(handle, WQP_MSG_GET_STORAGE_INFO, 0, nullptr, 0, answer, size);
}

extern "C" ZEPL_API int ZEPL_FactoryTestWifiSignal(ZEPL_HANDLE handle, char *answer, int *size)
{
    // Here the buffer is checked before the library state, so a bad buffer returns ZEPL_ERR_PARAM
    // even when the library is not started.
    if (!answer || !size || *size <= 0)
        return ZEPL_ERR_PARAM;
    int r = _check_sdk_init_and_handle(handle);
    return r != ZEPL_OK ? r : text_command(handle, WQP_MSG_FT_WIFI_SIGNAL, 0, nullptr, 0, answer, size);
}

extern "C" ZEPL_API int ZEPL_FactoryTest4GSignal(ZEPL_HANDLE handle, char *answer, int *size)
{
    if (!answer || !size || *size <= 0)
        return ZEPL_ERR_PARAM;
    int r = _check_sdk_init_and_handle(handle);
    return r != ZEPL_OK ? r : text_command(handle, WQP_MSG_FT_4G_SIGNAL, 0, nullptr, 0, answer, size);
}
