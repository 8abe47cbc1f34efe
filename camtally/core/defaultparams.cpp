/*
 * defaultparams.cpp - the default parameter records and their start values.
 */
#include "defaultparams.h"

#include <cstring>

#include "appsettings.h"
#include "ipv4.h"

DefaultParams &defaultParams()
{
    // Value-initialised, so every field reads as zero until initDefaultParams has run.
    static DefaultParams params{};
    return params;
}

void initDefaultParams(DefaultParams &params)
{
    // Zeroed first: the text fields' padding travels to the camera as it stands.
    std::memset(static_cast<void *>(&params), 0, sizeof params);

    params.net.mode = 1;
    params.net.dhcp = 0;
    params.net.address = ipv4FromText(QStringLiteral("192.168.0.100"));
    params.net.submask = ipv4FromText(QStringLiteral("255.255.255.0"));
    params.net.gateway = ipv4FromText(QStringLiteral("192.168.0.1"));
    params.net.dns = ipv4FromText(QStringLiteral("114.114.114.114"));
    params.net.lockDefault = 0;

    // Brace initialisers fill the fields in their declared order in devparams.h, so reordering
    // those fields silently moves these values.
    params.qwt = DevQWTPara{0, 1, 1};
    params.audio = DevAudioPara{1, 60, 60, 1};
    params.video = DevVideoPara{0, 0, 0, 1};
    params.image = DevImagePara{0, 0, 0, 1};
    params.lamp = DevLampPara{2, 1, 0, 0, 1};

    DevOSDPara &osd = params.osd;
    osd.enable = 1;
    osd.timeEnable = 1;
    osd.timePosition = 0;
    osd.dateFormat = 0;
    osd.timeFormat = 1;
    osd.showWeek = 1;
    osd.channelEnable = 1;
    osd.channelPosition = 3;
    // copyTextField is bounded by the field's size; the rest of the field stays zeroed from the
    // memset above.
    copyTextField(osd.channelText, sizeof osd.channelText, QStringLiteral("TALY"));
    osd.lockDefault = 1;

    params.system.language = 0;
    params.system.timeZone = 27;
    params.system.lockDefault = 1;

    DevAccountPara &account = params.account;
    copyTextField(account.userName, sizeof account.userName, QStringLiteral("admin"));
    // The password is taken from defaultPassword() at call time, so later changes to it are not
    // picked up. The user name is a literal, not defaultUserName().
    copyTextField(account.password, sizeof account.password, defaultPassword());
    account.lockDefault = 1;
}
