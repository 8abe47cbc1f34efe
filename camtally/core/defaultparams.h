/*
 * defaultparams.h - the default parameter records that the apply actions send: one
 * process-wide instance per record, set to the start values by initDefaultParams.
 */
#pragma once

#include "devparams.h"

struct DefaultParams {
    DevNetPara net;
    DevQWTPara qwt;
    DevAudioPara audio;
    DevVideoPara video;
    DevOSDPara osd;
    DevImagePara image;
    DevLampPara lamp;
    DevSystemPara system;
    DevAccountPara account;
};

// The process-wide records; plain data, used from one thread (the GUI or command line).
DefaultParams &defaultParams();
// The start values (network 192.168.0.100 static, OSD title "TALY", account "admin" with
// the default password, ...). Overwrites every record.
void initDefaultParams(DefaultParams &params);
