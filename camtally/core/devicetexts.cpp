/*
 * devicetexts.cpp - the texts of a camera's row. The source texts are marked for the
 * translation catalogue here and translated when shown, so a language switch takes effect
 * at the next refresh.
 */
#include "devicetexts.h"

#include <QCoreApplication>

#include "devparams.h"

namespace {
// Pairs a code with its untranslated source text. The tables below are searched linearly.
struct CodeText {
    int code;
    const char *text;
};

// QT_TRANSLATE_NOOP only marks the text for extraction. The "FrmIpcBatch" context must match the
// one in translated(), or lookups fall back to the source text.
const CodeText kStatusTexts[] = {
    {ChannelConnected, QT_TRANSLATE_NOOP("FrmIpcBatch", "ConnectSucceed")},
    {ChannelNoService, QT_TRANSLATE_NOOP("FrmIpcBatch", "NoChannelService")},
    {ChannelMaxConnections, QT_TRANSLATE_NOOP("FrmIpcBatch", "ExceedConnLimit")},
    {ChannelAuthFailed, QT_TRANSLATE_NOOP("FrmIpcBatch", "AuthFail")},
    {ChannelFailed, QT_TRANSLATE_NOOP("FrmIpcBatch", "ConnectTimeout")},
    {ChannelClosed, QT_TRANSLATE_NOOP("FrmIpcBatch", "DisconnectSucceed")},
    {ChannelPeerClosed, QT_TRANSLATE_NOOP("FrmIpcBatch", "MasterDisconnect")},
    {ChannelLost, QT_TRANSLATE_NOOP("FrmIpcBatch", "AbnormalDisconnect")},
    {ChannelUpgrading, QT_TRANSLATE_NOOP("FrmIpcBatch", "DeviceUpgrading")},
    {ChannelConnecting, QT_TRANSLATE_NOOP("FrmIpcBatch", "Connecting")},
};
// Shown for any status that is not in kStatusTexts.
const char kUnknownStatus[] = QT_TRANSLATE_NOOP("FrmIpcBatch", "Disconnected");

const CodeText kLampTypeTexts[] = {
    {0, QT_TRANSLATE_NOOP("FrmIpcBatch", "InfraredLight")},
    {1, QT_TRANSLATE_NOOP("FrmIpcBatch", "WhiteLight")},
    {2, QT_TRANSLATE_NOOP("FrmIpcBatch", "DualLight")},
};

const CodeText kDayNightTexts[] = {
    {0, QT_TRANSLATE_NOOP("FrmIpcBatch", "Photoresistor")},
    {1, QT_TRANSLATE_NOOP("FrmIpcBatch", "SceneBrightness")},
};

const char kEnable[] = QT_TRANSLATE_NOOP("FrmIpcBatch", "Enable");
const char kDisable[] = QT_TRANSLATE_NOOP("FrmIpcBatch", "Disable");

QString translated(const char *text)
{
    // With no catalogue loaded, or no entry for the text, translate returns the source text
    // unchanged.
    return QCoreApplication::translate("FrmIpcBatch", text);
}

// The source text of a code, or nullptr when the table does not know it.
template <size_t N>
const char *find(const CodeText (&table)[N], int code)
{
    // The first matching entry wins, so a repeated code would never reach its later text.
    for (const CodeText &entry : table)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

template <size_t N>
QString textOrEmpty(const CodeText (&table)[N], int code)
{
    const char *text = find(table, code);
    // An unknown code gives an empty string, not a placeholder.
    return text ? translated(text) : QString();
}

} // namespace

QString channelStatusText(ChannelStatus status)
{
    // These two statuses leave the cell empty rather than showing the "Disconnected" text.
    if (status == ChannelIdle || status == ChannelConnectFailed)
        return QString();
    const char *text = find(kStatusTexts, status);
    return translated(text ? text : kUnknownStatus);
}

QString lampText(int lampType, int dayNightSwitch)
{
    // An unknown half stays empty but the dash remains: lamp type 5 with switch 0 gives "-"
    // followed by the translated "Photoresistor".
    return QStringLiteral("%1-%2").arg(textOrEmpty(kLampTypeTexts, lampType),
                                       textOrEmpty(kDayNightTexts, dayNightSwitch));
}

QString enableText(int value)
{
    // Any nonzero value counts as enabled, so 2 also gives "Enable".
    return translated(value != 0 ? kEnable : kDisable);
}

QString modelText(const _tag_wqs_lan_search_userdata_s &record, bool fullModel)
{
    const QString model = textField(record.model, sizeof record.model);
    if (!fullModel)
        return model;
    // The full form puts model2 first, as "model2-model".
    return QStringLiteral("%1-%2").arg(textField(record.model2, sizeof record.model2), model);
}
