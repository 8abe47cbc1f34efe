/*
 * zepl_sdk_transfer.cpp - the steps of a firmware upgrade and of a file import. The library
 * keeps no transfer state: order, pacing and abandonment are the caller's.
 */
#include "zepl_msg.h"
#include "zepl_pending.h"
#include "zepl_sdk_state.h"

#define LOG_TAG "ZEPL"
#include "log.h"

namespace {

// Each step is a full request and answer. Its wait comes from zepl_msg_wait_ms(code), and it
// returns either an exchange error or the camera's result field.
int data_step(ZEPL_HANDLE handle, uint16_t code, const uint8_t *data, int length)
{
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    if (!data || length <= 0) {
        ZLOG_E("data can not be null");
        return ZEPL_ERR_PARAM;
    }
    return zepl_request_result(handle, code, 0, data, length);
}

// Same as data_step but sends a header with no payload, so there is no data check.
int bare_step(ZEPL_HANDLE handle, uint16_t code)
{
    int r = _check_sdk_init_and_handle(handle);
    return r != ZEPL_OK ? r : zepl_request_result(handle, code, 0, nullptr, 0);
}

} // namespace

extern "C" ZEPL_API int ZEPL_StartUpgrade(ZEPL_HANDLE handle, const uint8_t *descriptor, int length)
{
    return data_step(handle, WQP_MSG_START_UPGRADE, descriptor, length);
}

extern "C" ZEPL_API int ZEPL_StartUploadUpgradeData(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_START_UPLOAD_UPGRADE);
}

// Each chunk waits for its answer before returning, so a caller looping over chunks sends them
// strictly one at a time.
extern "C" ZEPL_API int ZEPL_UploadUpgradeData(ZEPL_HANDLE handle, const uint8_t *chunk, int length)
{
    return data_step(handle, WQP_MSG_UPLOAD_UPGRADE, chunk, length);
}

extern "C" ZEPL_API int ZEPL_FinishUploadUpgradeData(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_FINISH_UPLOAD_UPGRADE);
}

extern "C" ZEPL_API int ZEPL_StartUpgradeProgram(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_START_UPGRADE_PROGRAM);
}

// *progress is zeroed before the request, so every failure leaves 0. The value is taken from the
// answer's param field only when its result is OK.
extern "C" ZEPL_API int ZEPL_GetUpgradeProgramProgress(ZEPL_HANDLE handle, int *progress)
{
    int r = _check_sdk_init_and_handle(handle);
    if (r != ZEPL_OK)
        return r;
    if (!progress) {
        ZLOG_E("param can not be null");
        return ZEPL_ERR_PARAM;
    }
    *progress = 0;
    zepl_pending_req_s *answer = nullptr;
    r = _send_req_recv_rsp(handle, WQP_MSG_UPGRADE_PROGRESS, 0, nullptr, 0,
                           zepl_msg_wait_ms(WQP_MSG_UPGRADE_PROGRESS), &answer);
    // If zepl_msg_wait_ms gives no wait for this code, no answer exists. The call then returns the
    // send result with *progress still 0.
    if (r != ZEPL_OK || !answer)
        return r;
    r = answer->header.result;
    if (r == ZEPL_OK)
        *progress = (int)answer->header.param;
    zepl_pending_free(answer);
    return r;
}

extern "C" ZEPL_API int ZEPL_FinishUpgrade(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_FINISH_UPGRADE);
}

extern "C" ZEPL_API int ZEPL_StartImportFile(ZEPL_HANDLE handle, const uint8_t *descriptor, int length)
{
    return data_step(handle, WQP_MSG_START_IMPORT, descriptor, length);
}

extern "C" ZEPL_API int ZEPL_StartUploadFileData(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_START_UPLOAD_FILE);
}

extern "C" ZEPL_API int ZEPL_UploadFileData(ZEPL_HANDLE handle, const uint8_t *chunk, int length)
{
    return data_step(handle, WQP_MSG_UPLOAD_FILE, chunk, length);
}

extern "C" ZEPL_API int ZEPL_FinishUploadFileData(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_FINISH_UPLOAD_FILE);
}

extern "C" ZEPL_API int ZEPL_FinishImportFile(ZEPL_HANDLE handle)
{
    return bare_step(handle, WQP_MSG_FINISH_IMPORT);
}
