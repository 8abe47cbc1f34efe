/*
 * zeplsdkimpl.cpp - SDK start and stop, the searched-device table and the library callbacks.
 */
#include "zeplsdkimpl.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <mutex>
#include <cstring>

#include "deviceregistry.h"
#include "hmessageparse.h"
#include "lxzepl/ZEPLSdk.h"
#include "zepl_sdk.h"
#include "zepldevice_p.h"

namespace {

// Function-local statics are created on first use, and C++ makes that first use thread-safe.
std::mutex &tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by tableMutex(), like everything the search answers change.
QHash<QString, _tag_wqs_lan_search_userdata_s> &table()
{
    static QHash<QString, _tag_wqs_lan_search_userdata_s> devices;
    return devices;
}

// Every distinct answer of the round (serial number, MAC, address), also those the table
// keeps only one of because they share a serial number: duplicate serial numbers stay
// visible. Guarded by tableMutex(); bounded like the table.
struct SearchAnswers {
    QSet<QString> keys;
    QList<_tag_wqs_lan_search_userdata_s> records;
};
SearchAnswers &answers()
{
    static SearchAnswers all;
    return all;
}

void noteAnswer_nolock(const _tag_wqs_lan_search_userdata_s &record)
{
    // A newline joins the three fields into one key, so two answers count as the same only when
    // serial, MAC and address all match.
    const QString key = QString::fromUtf8(record.serial_no) + QLatin1Char('\n') + QString::fromUtf8(record.mac) +
                        QLatin1Char('\n') + QString::fromUtf8(record.address);
    SearchAnswers &a = answers();
    // Repeated answers are ignored, and the list stops at twice kMaxSearchedDevices, 4096 records.
    if (a.keys.contains(key) || a.records.size() >= 2 * ZEPLSdkImpl::kMaxSearchedDevices)
        return;
    a.keys.insert(key);
    a.records.append(record);
}

// Whether the full table was reported in this round.
bool &fullReported()
{
    static bool reported = false;
    return reported;
}

// Senders already logged for answering with another address. Bounded like the table, so a
// host cycling through forged addresses cannot grow it; past the bound nothing more is logged.
QSet<QString> &mismatchLogged()
{
    static QSet<QString> senders;
    return senders;
}

// True when the answer names its sender as the camera's address; logs the first mismatch of
// each sender.
bool senderMatches_nolock(const char *sender, const _tag_wqs_lan_search_userdata_s &record)
{
    // A null sender is compared as an empty text.
    QString from = QString::fromUtf8(sender ? sender : "");
    if (from == QString::fromUtf8(record.address))
        return true;
    // Each sender is logged once, and the set stops growing at kMaxSearchedDevices entries.
    if (!mismatchLogged().contains(from) && mismatchLogged().size() < ZEPLSdkImpl::kMaxSearchedDevices) {
        mismatchLogged().insert(from);
        qWarning().noquote() << QString("search answer from %1 names address %2 (serial %3): dropped")
                                    .arg(from, QString::fromUtf8(record.address), QString::fromUtf8(record.serial_no));
    }
    return false;
}

// user picks the device object through withDevice; a false return is logged.
void ZEPL_CONNECT_CALLBACK(ZEPL_HANDLE handle, int status, uint64_t user)
{
    if (!withDevice(user, [&](ZEPLDeviceImpl *d) { d->onConnectStatus(handle, status); }))
        qCritical() << "";
}

void ZEPL_LIVE_VIDEO_CALLBACK(ZEPL_HANDLE handle, const wqp_video_frame_s *frame, uint64_t user)
{
    if (!withDevice(user, [&](ZEPLDeviceImpl *d) { d->onLiveVideoData(handle, frame); }))
        qCritical() << "";
}

void ZEPL_LIVE_AUDIO_CALLBACK(ZEPL_HANDLE handle, const wqp_audio_frame_s *frame, uint64_t user)
{
    if (!withDevice(user, [&](ZEPLDeviceImpl *d) { d->onLiveAudioData(handle, frame); }))
        qCritical() << "";
}

void ZEPL_LIVE_ENCODE_CALLBACK(ZEPL_HANDLE handle, const char *text, int length, uint64_t user)
{
    _tag_venc_param_s video = {};
    _tag_aenc_param_s audio = {};
    // The codec text is parsed before the device is looked up, so a malformed message is dropped
    // without touching any device.
    if (HMessageParse::parseCodecInfo(text, length, &video, &audio) != 0) {
        qCritical().noquote() << QString("invalid msg [%1]").arg(QString::fromUtf8(text, length));
        return;
    }
    if (!withDevice(user, [&](ZEPLDeviceImpl *d) { d->onCodecChanged(handle, video, audio); }))
        qCritical() << "";
}

void ZEPL_DISK_FORMAT_CALLBACK(ZEPL_HANDLE, int progress, uint64_t user)
{
    if (!withDevice(user, [&](ZEPLDeviceImpl *d) { d->onDiskFormat(progress); }))
        qCritical() << "";
}

// Given to ZEPL_Init for the notify and event slots, so those library messages are discarded.
void ignore_notify(ZEPL_HANDLE, const uint8_t *, int, uint64_t) {}
void ignore_event(ZEPL_HANDLE, int, uint64_t) {}

void ZEPL_LAN_SEARCH_CALLBACK(int service, const char *sender, int, const uint8_t *payload, int length)
{
    ZEPLSdkImpl::onSearchAnswer(service, sender, reinterpret_cast<const char *>(payload), length);
}

} // namespace

ZEPLSdkImpl &ZEPLSdkImpl::instance()
{
    static ZEPLSdkImpl sdk;
    return sdk;
}

// A second init returns LXt_AlreadyInited, and a non-positive max_conn is rejected before the
// library is touched.
LXt_Error ZEPLSdkImpl::init(const char *name, int max_conn, int auto_reconnect, int interval_s, int services)
{
    if (inited_.load()) {
        qWarning() << "sdk has inited";
        return LXt_AlreadyInited;
    }
    if (max_conn <= 0) {
        qCritical().noquote() << QString("max_conn=%1").arg(max_conn);
        return LXt_InvalidParam;
    }
    int ret = ZEPL_Init(name, max_conn, auto_reconnect, interval_s, ZEPL_CONNECT_CALLBACK, ZEPL_LIVE_VIDEO_CALLBACK,
                        ZEPL_LIVE_AUDIO_CALLBACK, ZEPL_LIVE_ENCODE_CALLBACK, ignore_notify,
                        ZEPL_DISK_FORMAT_CALLBACK, ignore_event);
    if (ret != ZEPL_OK) {
        qCritical().noquote() << QString(" ret = %1").arg(ret);
        return LXt_Failed;
    }
    ret = ZEPL_StartLanService(services, ZEPL_LAN_SEARCH_CALLBACK);
    if (ret != ZEPL_OK) {
        qCritical().noquote() << QString(" ret = %1").arg(ret);
        return LXt_Failed;
    }
    // inited_ is set only after both the library and the LAN service started.
    inited_.exchange(true);
    return LXt_Success;
}

void ZEPLSdkImpl::release()
{
    // ZEPL_Release is called only after a successful init; either way the flag ends up false.
    if (inited_.load())
        ZEPL_Release();
    inited_.exchange(false);
}

LXt_Error ZEPLSdkImpl::lanSearchOnce()
{
    {
        // All of the round's state is cleared under the lock before the search, so answers of the
        // new round reach an empty table and the limit log can fire again.
        std::lock_guard<std::mutex> locker(tableMutex());
        table().clear();
        fullReported() = false;
        answers().keys.clear();
        answers().records.clear();
    }
    int ret = ZEPL_LanSearchOnce();
    if (ret == ZEPL_OK)
        return LXt_Success;
    qCritical().noquote() << QString("LanSearchOnce ret = %1").arg(ret);
    return LXt_DeviceFailed;
}

QList<_tag_wqs_lan_search_userdata_s> ZEPLSdkImpl::searchedDevices()
{
    std::lock_guard<std::mutex> locker(tableMutex());
    return table().values();
}

QList<_tag_wqs_lan_search_userdata_s> ZEPLSdkImpl::searchAnswers()
{
    std::lock_guard<std::mutex> locker(tableMutex());
    return answers().records;
}

void ZEPLSdkImpl::onSearchAnswer(int service, const char *sender, const char *text, int length)
{
    _tag_wqs_lan_search_userdata_s record;
    memset(&record, 0, sizeof record);
    // Defaults are set first, so fields an answer does not carry keep them.
    initSearchRecordDefaults(&record);
    if (!text || HMessageParse::parseLanSearchData(text, length, &record) != 0) {
        qCritical().noquote() << QString("invalid msg [%1]").arg(QString::fromUtf8(text ? text : "", length));
        return;
    }
    std::lock_guard<std::mutex> locker(tableMutex());
    // The sender check runs under the table lock because it shares the mismatch log set.
    if (!senderMatches_nolock(sender, record))
        return;
    // The answer is noted before the table limit is checked, so searchAnswers keeps answers the
    // full table drops, up to its own bound.
    noteAnswer_nolock(record);
    QString key = QString::fromUtf8(record.serial_no);
    auto it = table().find(key);
    // Only new serial numbers are refused at capacity; known ones still get updated. The warning
    // is logged once per round.
    if (it == table().end() && table().size() >= kMaxSearchedDevices) {
        if (!fullReported())
            qWarning().noquote() << QString("searched-device table full at %1 cameras: %2 and later ones dropped")
                                        .arg(kMaxSearchedDevices)
                                        .arg(key);
        fullReported() = true;
        return;
    }
    if (it == table().end()) {
        record.lan_service = service;
    } else {
        // Service bits are merged and 2 wins over 1: an earlier 1 and a new 2 give 3, stored as 2.
        // With neither bit set, the record keeps its parsed value.
        int merged = service | it->lan_service;
        record.lan_service = (merged & 2) ? 2 : (merged & 1) ? 1 : record.lan_service;
    }
    // insert replaces the earlier record for the same serial number.
    table().insert(key, record);
}

LXt_Error ZEPLSdk::init(const char *name, int max_conn, int auto_reconnect, int reconnect_interval_s)
{
    // The public init always asks for services 3.
    return ZEPLSdkImpl::instance().init(name, max_conn, auto_reconnect, reconnect_interval_s, 3);
}

void ZEPLSdk::release()
{
    ZEPLSdkImpl::instance().release();
}

LXt_Error ZEPLSdk::lanSearchOnce()
{
    return ZEPLSdkImpl::instance().lanSearchOnce();
}

QList<_tag_wqs_lan_search_userdata_s> ZEPLSdk::getSearchedDeviceUserdatas()
{
    return ZEPLSdkImpl::instance().searchedDevices();
}

QList<_tag_wqs_lan_search_userdata_s> ZEPLSdk::getSearchAnswers()
{
    return ZEPLSdkImpl::instance().searchAnswers();
}

namespace {
void dropLibraryLogLine(const char *, size_t, void *) {}
} // namespace

void ZEPLSdk::setLibraryLogQuiet(bool quiet)
{
    // Quiet installs a sink that drops every library log line; otherwise nullptr is passed as the
    // sink.
    ZEPL_SetLogSink(quiet ? &dropLibraryLogLine : nullptr, nullptr);
}
