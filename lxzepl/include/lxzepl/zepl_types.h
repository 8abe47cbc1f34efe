/*
 * zepl_types.h - results, states and steps shared by lxzepl and its callers.
 */
#pragma once

#include <cstdint>

enum LXt_Error {
    LXt_Success = 0,
    LXt_Failed = 1,
    LXt_InvalidParam = 2,
    LXt_NotConnected = 3,
    LXt_StreamOffline = 4,
    LXt_StreamBufInvalid = 5,
    LXt_StreamDataCorrupted = 6,
    LXt_Timeout = 7,
    LXt_BuildMsgFailed = 8,
    LXt_ParseMsgFailed = 9,
    LXt_DeviceFailed = 10,
    LXt_AlreadyInited = 11,
    // readFrame: the next frame is larger than the caller's buffer; it was skipped (the
    // buffer holds its header only) and the frames after it stay readable. Not
    // LXt_StreamBufInvalid, which says the stream's ring itself is unusable.
    LXt_FrameTooLarge = 12
};

// Connection state of the command connection and of each stream connection: 0, the
// library's connection statuses 1 to 10 as reported, and 253 to 255.
typedef uint16_t ChannelStatus;
enum : uint16_t {
    ChannelIdle = 0,
    ChannelUnsupported = 253,
    ChannelConnecting = 254,
    ChannelConnectFailed = 255
};

enum DevStatus : int32_t { DevIdle = 0, DevUpgrading = 1, DevImporting = 2 };

enum StreamChannel { MainStream = 0, SubStream = 1 };

enum UpgradeFirmwareStep {
    FirmUpRequest = 0,
    FirmUpRequestFail = 1,
    RequestUploadData = 2,
    StartUploadDataFail = 3,
    StartUploadData = 4,
    Uploading = 5,
    UploadSuccess = 6,
    VerifyDataFail = 7,
    RequestBurnData = 8,
    BurnRequestFail = 9,
    StartBurnData = 10,
    BurnStep = 11,
    BurnFinish = 12,
    BurnFail = 13 // the burn failed, stalled or lost its connection; the session was abandoned
};

enum ImportFileStep {
    ImportRequest = 0,
    ImportRequestFail = 1,
    ImportRequestAccepted = 2,
    ImportStartUploadFail = 3,
    ImportStartUpload = 4,
    ImportUploading = 5,
    ImportUploadFinished = 6,
    ImportVerifyFail = 7 // the camera refused or did not answer a finishing step
};
