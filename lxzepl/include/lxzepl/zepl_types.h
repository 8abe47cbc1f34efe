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
// library's connection statuses 1 to 10 as its connect callback reports them (the values of
// libzepl's ZEPL_CONN_* names, checked in zepldevice_connection.cpp), and 253 to 255 set by lxzepl.
typedef uint16_t ChannelStatus;
enum : uint16_t {
    ChannelIdle = 0,           // never connected
    ChannelConnected = 1,      // logged in; the connection is usable (ZEPL_CONN_CONNECTED)
    ChannelNoService = 2,      // the camera serves no such channel (ZEPL_CONN_NO_CHANNEL)
    ChannelMaxConnections = 3, // the camera's connection limit is reached (ZEPL_CONN_MAX_CONN)
    ChannelAuthFailed = 4,     // user name or password refused (ZEPL_CONN_AUTH_FAILED)
    ChannelFailed = 5,         // connect failed or timed out, or no valid login answer (ZEPL_CONN_FAILED)
    ChannelClosed = 6,         // closed on request: disconnect() or closeStream() (ZEPL_CONN_CLOSED)
    ChannelPeerClosed = 7,     // the camera closed the connection (ZEPL_CONN_PEER_CLOSED)
    ChannelLost = 8,           // receive error, keep-alive or media time-out (ZEPL_CONN_LOST)
    ChannelNoResource = 9,     // the library or the camera lacked a resource (ZEPL_CONN_NO_RESOURCE)
    ChannelUpgrading = 10,     // the camera is upgrading (ZEPL_CONN_UPGRADING)
    ChannelUnsupported = 253,  // the search record says the camera has no command channel
    ChannelConnecting = 254,   // connect requested, its result not yet reported
    ChannelConnectFailed = 255 // the library refused the connect request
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
