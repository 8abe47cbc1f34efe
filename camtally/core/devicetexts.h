/*
 * devicetexts.h - the texts a camera's row shows: its connection status, lamp board and
 * on/off values. Translated in the context FrmIpcBatch, so the table and the command line
 * read the same.
 */
#pragma once

#include <QString>

#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"

// Empty for 0 and 255, "ConnectSucceed" for 1, ... "Disconnected" for anything unknown.
QString channelStatusText(ChannelStatus status);
// "%1-%2" of the lamp type and day/night switch texts ("DualLight-SceneBrightness").
QString lampText(int lampType, int dayNightSwitch);
// "Enable" for non-zero, "Disable" for 0.
QString enableText(int value);
// The "Model" column: the model, or "%1-%2" of second model and model when full.
QString modelText(const _tag_wqs_lan_search_userdata_s &record, bool fullModel);
