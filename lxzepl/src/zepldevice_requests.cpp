/*
 * zepldevice_requests.cpp - every settings, control and factory-test request a device sends
 * over its command connection, the disk format with its progress handler, and the requests
 * sent through the LAN service.
 */
#include <QDateTime>
#include <QDebug>
#include <cstring>
#include <functional>

#include "hmessageparse.h"
#include "lxzepl/ZEPLDevice.h"
#include "zepldevice_p.h"

namespace {

// Size in bytes of every stack buffer in this file, whether it holds a JSON request body or a
// device's answer.
constexpr int kBodySize = 4096;

} // namespace

// One request over the command connection: handle check, then the library call.
LXt_Error ZEPLDeviceImpl::commandRequest(const char *what, const std::function<int(ZEPL_HANDLE)> &call)
{
    // The handle is read once under the mutex and the library call runs after the lock is dropped,
    // so a slow request never blocks other users of the device state.
    ZEPL_HANDLE h = commandHandle();
    if (!h) {
        qCritical() << "";
        // No library call was made, so ZEPL_ERR_PARAM is recorded as this thread's last result.
        noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    // deviceResult records the call's return and maps ZEPL_OK to LXt_Success, any other value to
    // LXt_DeviceFailed.
    return deviceResult(call(h), what);
}

// A settings request whose JSON body comes from build(); an empty body fails before sending.
LXt_Error ZEPLDeviceImpl::bodyRequest(const char *what, const std::function<int(char *, int)> &build,
                                      int (*send)(ZEPL_HANDLE, const char *, int), bool log_body)
{
    // Checked before building so a disconnected device never builds a body; commandRequest checks
    // the handle again, since it may be gone by the time the body is ready.
    if (!commandHandle()) {
        qCritical() << "";
        noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    char body[kBodySize];
    // build receives the buffer and its size, 4096, and returns the body length; zero or negative
    // means no body was built.
    int len = build(body, sizeof body);
    if (len <= 0) {
        qCritical().noquote() << QString("len = %1").arg(len);
        // The library was never reached, so 0 is recorded rather than a library code.
        noteResult(0);
        return LXt_BuildMsgFailed;
    }
    if (log_body)
        qInfo().noquote() << body;
    // The lambda refers to body and len in this stack frame, which stay valid because
    // commandRequest calls it before returning.
    return commandRequest(what, [&](ZEPL_HANDLE h) { return send(h, body, len); });
}

// Each expansion defines a public ZEPLDevice setter whose name doubles as the log label, with the
// body built by param.toJson and sent by export_fn.
#define BODY_REQUEST(method, type, export_fn)                                                          \
    LXt_Error ZEPLDevice::method(const type &param)                                                   \
    {                                                                                                  \
        return d_->bodyRequest(#method, [&](char *b, int n) { return param.toJson(b, n); }, export_fn); \
    }

BODY_REQUEST(setVideoEncoder, video_param_s, ZEPL_SetVideoEncoder)
BODY_REQUEST(setAudioEncoder, audio_param_s, ZEPL_SetAudioEncoder)
BODY_REQUEST(setQWT, qwt_param_s, ZEPL_SetQWT)
BODY_REQUEST(setLamp, lamp_param_s, ZEPL_SetLamp)
BODY_REQUEST(setVideoColor, image_param_s, ZEPL_SetVideoColor)
BODY_REQUEST(setDefaultUser, account_s, ZEPL_SetDefaultUser)
BODY_REQUEST(setSystem, system_param_s, ZEPL_SetSystem)

LXt_Error ZEPLDevice::setVideoOSD(const osd_param_s &param)
{
    // The version is read under the mutex in its own scope because bodyRequest locks the same
    // non-recursive mutex through commandHandle, and locking a std::mutex twice from one thread is
    // undefined.
    bool gbk;
    {
        std::lock_guard<std::mutex> locker(d_->mutex);
        gbk = osdNeedsGbk(d_->record.software_version);
    }
    // Of the body requests in this file, only this one passes log_body true, so its built body is
    // logged before sending.
    return d_->bodyRequest("setVideoOSD", [&](char *b, int n) { return param.toJson(b, n, gbk); },
                           ZEPL_SetVideoOSD, true);
}

LXt_Error ZEPLDevice::syncDeviceTime()
{
    // The time is taken once before building, so the body carries a single fixed second count.
    int64_t now = QDateTime::currentSecsSinceEpoch();
    return d_->bodyRequest("syncDeviceTime", [&](char *b, int n) { return deviceTimeToJson(b, n, now); },
                           ZEPL_SetDeviceTime);
}

// Each expansion defines a no-argument ZEPLDevice method that sends export_fn on the command
// handle, with the method's name as the log label.
#define PLAIN_REQUEST(method, export_fn)                                                               \
    LXt_Error ZEPLDevice::method()                                                                     \
    {                                                                                                  \
        return d_->commandRequest(#method, [](ZEPL_HANDLE h) { return export_fn(h); });                \
    }

PLAIN_REQUEST(rebootDevice, ZEPL_RebootDevice)
PLAIN_REQUEST(clearCustomData, ZEPL_ClearCustomData)
PLAIN_REQUEST(factoryTestMic, ZEPL_FactoryTestMic)
PLAIN_REQUEST(factoryTestSpeaker, ZEPL_FactoryTestSpeaker)
PLAIN_REQUEST(factoryTestAlarmIn, ZEPL_FactoryTestAlarmIn)
PLAIN_REQUEST(factoryTestAlarmOut, ZEPL_FactoryTestAlarmOut)
PLAIN_REQUEST(factoryTestWifiSpeed, ZEPL_FactoryTestWifiSpeed)
PLAIN_REQUEST(factoryTestMultiSensor, ZEPL_FactoryTestMultiSensor)

LXt_Error ZEPLDevice::resetDevice(int mode)
{
    // These lambdas capture by reference; commandRequest calls them before returning, so the
    // argument is still live.
    return d_->commandRequest("resetDevice", [&](ZEPL_HANDLE h) { return ZEPL_ResetDevice(h, mode); });
}

LXt_Error ZEPLDevice::factoryTestIRCut(int value)
{
    return d_->commandRequest("factoryTestIRCut", [&](ZEPL_HANDLE h) { return ZEPL_FactoryTestIRCut(h, value); });
}

LXt_Error ZEPLDevice::factoryTestLamp(int value)
{
    return d_->commandRequest("factoryTestLamp", [&](ZEPL_HANDLE h) { return ZEPL_FactoryTestLamp(h, value); });
}

LXt_Error ZEPLDevice::ptzControl(wqp_cmd_ptz_e command, int a, int b)
{
    char body[kBodySize];
    // The preset body is built from command and b before any handle check; when it builds nothing
    // the call goes out with a null body and length 0, while a is passed straight through.
    int len = ptzPresetToJson(body, sizeof body, command, b);
    return d_->commandRequest("ptzControl", [&](ZEPL_HANDLE h) {
        return ZEPL_PtzControl(h, command, a, len > 0 ? reinterpret_cast<const uint8_t *>(body) : nullptr,
                               len > 0 ? len : 0, nullptr, nullptr);
    });
}

LXt_Error ZEPLDevice::getFactoryTestWifiSignal(DevWifiData &data)
{
    // Zero-filled so the answer ends in a NUL even when the library writes fewer bytes; strlen
    // below, not size, gives the parsed length.
    char answer[kBodySize] = {};
    int size = sizeof answer;
    LXt_Error r = d_->commandRequest("getFactoryTestWifiSignal",
                                     [&](ZEPL_HANDLE h) { return ZEPL_FactoryTestWifiSignal(h, answer, &size); });
    if (r != LXt_Success)
        return r;
    int ret = HMessageParse::parseWifiData(answer, (int)strlen(answer), &data);
    // A parse failure returns LXt_ParseMsgFailed but leaves the successful library result as this
    // thread's last.
    if (ret != 0) {
        qCritical().noquote() << QString("ret = %1").arg(ret);
        return LXt_ParseMsgFailed;
    }
    return LXt_Success;
}

LXt_Error ZEPLDevice::getFactoryTest4gSignal(Dev4gSignal &data)
{
    char answer[kBodySize] = {};
    int size = sizeof answer;
    LXt_Error r = d_->commandRequest("getFactoryTest4gSignal",
                                     [&](ZEPL_HANDLE h) { return ZEPL_FactoryTest4GSignal(h, answer, &size); });
    if (r != LXt_Success)
        return r;
    int ret = HMessageParse::parse4gSignal(answer, (int)strlen(answer), &data);
    if (ret != 0) {
        qCritical().noquote() << QString("ret = %1").arg(ret);
        return LXt_ParseMsgFailed;
    }
    return LXt_Success;
}

LXt_Error ZEPLDevice::getStorageDiskInfo(StorageDisk &disk)
{
    char answer[kBodySize] = {};
    int size = sizeof answer;
    LXt_Error r = d_->commandRequest("getStorageDiskInfo",
                                     [&](ZEPL_HANDLE h) { return ZEPL_GetStorageDiskInfo(h, answer, &size); });
    if (r != LXt_Success)
        return r;
    // The parse result is not looked at, so this returns LXt_Success whenever the request itself
    // succeeded.
    HMessageParse::parseStorageDisk(answer, (int)strlen(answer), &disk);
    return LXt_Success;
}

LXt_Error ZEPLDevice::formatStorageDisk(std::function<void(int)> progress)
{
    {
        // The callback is stored before the request goes out, so progress reports that arrive
        // during the format find it; it replaces any earlier one.
        std::lock_guard<std::mutex> locker(d_->mutex);
        d_->format_progress = std::move(progress);
    }
    return d_->commandRequest("formatStorageDisk", [](ZEPL_HANDLE h) { return ZEPL_FormatStorageDisk(h); });
}

void ZEPLDeviceImpl::onDiskFormat(int progress)
{
    // The callback is copied under the mutex and called after the lock is released, so it may call
    // back into this device without locking the mutex twice.
    std::function<void(int)> fn;
    {
        std::lock_guard<std::mutex> locker(mutex);
        fn = format_progress;
    }
    if (fn)
        fn(progress);
}

LXt_Error ZEPLDevice::lanSetNetwork(const QString &nvr_mac, const net_param_s &param)
{
    // Works from a copy of the search record instead of the command connection: no handle is
    // needed, and the request goes through the record's lan_service to its address.
    _tag_wqs_lan_search_userdata_s rec = getUserData();
    char body[kBodySize];
    int len = param.toJson(body, sizeof body, nvr_mac, rec.mac, rec.serial_no);
    if (len <= 0) {
        qCritical().noquote() << QString("len = %1").arg(len);
        ZEPLDeviceImpl::noteResult(0);
        return LXt_BuildMsgFailed;
    }
    qInfo().noquote() << body;
    return ZEPLDeviceImpl::deviceResult(ZEPL_LanSetNet(rec.lan_service, rec.address, body, len), "lanSetNetwork");
}

LXt_Error ZEPLDevice::EnableFactoryTestMode(int mode)
{
    // Like lanSetNetwork, this needs no command connection, only the record's LAN service and
    // address.
    _tag_wqs_lan_search_userdata_s rec = getUserData();
    return ZEPLDeviceImpl::deviceResult(ZEPL_EnableFactoryTestMode(rec.lan_service, rec.address, mode),
                                        "EnableFactoryTestMode");
}
