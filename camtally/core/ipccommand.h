/*
 * ipccommand.h - the numbered commands that the front ends send to the device worker.
 */
#pragma once

enum IpcCommand {
    CmdLanSearch = 0,
    CmdDisconnectAll = 1,
    CmdConnect = 2,
    CmdReconnect = 3,
    CmdDisconnect = 4,
    CmdSetOSD = 5,
    CmdSetIP = 6,
    CmdSetQwt = 7,
    CmdSetAudio = 8,
    CmdSetVideo = 9,
    CmdSetImage = 10,
    CmdSetLamp = 11,
    CmdSetSystem = 12,
    CmdSetUser = 13,
    CmdPtzControl = 14,
    CmdSyncTime = 15,
    CmdReboot = 16,
    CmdSimpleReset = 17,
    CmdFullReset = 18,
    CmdClearCustom = 19,
    CmdFactoryTestMode = 20,
    CmdSetLogin = 21,
    CmdImportFile = 22,
    CmdUpgrade = 23
};

// Connect and reconnect wait this long for the login.
constexpr int kConnectTimeoutMs = 5000;
