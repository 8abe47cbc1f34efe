/*
 * zepldeviceimpl_requests.cpp - the device's connection methods and every request it sends
 * over the command connection or the LAN service.
 */
#include <QDateTime>
#include <QDebug>
#include <cstring>
#include <functional>

#include "hmessageparse.h"
#include "lxzepl/ZEPLDevice.h"
#include "zepldeviceimpl.h"

namespace {

// Request bodies and answers are built in fixed 4096-byte stack buffers; builders and the library
// are given this capacity.
constexpr int kBodySize = 4096;
// Channel number passed to ZEPL_Connect for the command connection; openStream passes the stream's
// own channel, 0 or 1.
constexpr int kCommandChannel = 2;
// Bit that must be set in the search record's net_protocol_set before connect tries the command
// connection.
constexpr int kCommandChannelBit = 16;

// One request over the command connection: handle check, then the library call.
LXt_Error request(ZEPLDeviceImpl *d, const char *what, const std::function<int(ZEPL_HANDLE)> &call)
{
    // The handle is read once under the mutex, and the call uses that copy. Without a connection,
    // ZEPL_ERR_PARAM is recorded as this thread's last result and the call is never made.
    ZEPL_HANDLE h = d->commandHandle();
    if (!h) {
        qCritical() << "";
        ZEPLDeviceImpl::noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    // deviceResult records the library's result, so lastResult reflects the call itself.
    return ZEPLDeviceImpl::deviceResult(call(h), what);
}

// A settings request whose JSON body comes from build(); an empty body fails before sending.
LXt_Error bodyRequest(ZEPLDeviceImpl *d, const char *what, const std::function<int(char *, int)> &build,
                      int (*send)(ZEPL_HANDLE, const char *, int), bool log_body = false)
{
    // Checked before the body is built so an unconnected device does no building. request checks
    // again, since a disconnect can come in between.
    if (!d->commandHandle()) {
        qCritical() << "";
        ZEPLDeviceImpl::noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    char body[kBodySize];
    // A length of zero or less counts as a build failure. 0 is recorded as the last result because
    // nothing reached the library.
    int len = build(body, sizeof body);
    if (len <= 0) {
        qCritical().noquote() << QString("len = %1").arg(len);
        ZEPLDeviceImpl::noteResult(0);
        return LXt_BuildMsgFailed;
    }
    if (log_body)
        qInfo().noquote() << body;
    // The lambda captures the stack body by reference; this works only because request runs it
    // before returning.
    return request(d, what, [&](ZEPL_HANDLE h) { return send(h, body, len); });
}

} // namespace

LXt_Error ZEPLDevice::connect(int timeout_ms)
{
    QString ip;
    int port, protocols;
    QByteArray u, p;
    {
        std::lock_guard<std::mutex> locker(d_->mutex);
        ip = d_->conn_ip;
        port = d_->conn_port;
        // The address, port, protocol set and credentials are copied under one lock so the attempt
        // uses a consistent set.
        protocols = d_->record.net_protocol_set;
        u = d_->user.toUtf8();
        p = d_->pwd.toUtf8();
    }
    qInfo().noquote() << "connect ip: " + ip + " ch: Command";
    // Without the command bit, cmd_status becomes ChannelUnsupported and no library call is made.
    if (!(protocols & kCommandChannelBit)) {
        d_->cmd_status = ChannelUnsupported;
        qCritical().noquote() << QString(" ret = %1\n").arg(-1);
        ZEPLDeviceImpl::noteResult(0);
        return LXt_Failed;
    }
    // A replaced handle would stay logged in on the camera with nobody reading it.
    if (d_->commandHandle())
        disconnect();
    ZEPL_HANDLE handle = nullptr;
    // The mutex is held across the call (which never waits on the network) so that the
    // connection's first report cannot arrive before its handle is stored and be lost.
    std::lock_guard<std::mutex> locker(d_->mutex);
    // The impl pointer is handed to the library as the connection's user value. The temporary from
    // ip.toUtf8() lives until the end of the full expression, so its constData stays valid for the
    // call.
    int ret = ZEPLDeviceImpl::noteResult(ZEPL_Connect(0, 0, ip.toUtf8().constData(), port, kCommandChannel,
                                                      u.constData(), p.constData(), nullptr, 0,
                                                      (uint64_t)(uintptr_t)d_, timeout_ms, &handle));
    if (ret != ZEPL_OK) {
        d_->cmd_status = ChannelConnectFailed;
        qCritical().noquote() << QString(" ret = %1\n").arg(ret);
        return LXt_Failed;
    }
    // The handle is stored while the mutex is still held. The status stays Connecting until
    // onConnectStatus reports otherwise.
    d_->cmd_handle = handle;
    d_->cmd_status = ChannelConnecting;
    return LXt_Success;
}

void ZEPLDevice::disconnect()
{
    ZEPL_HANDLE handle;
    {
        std::lock_guard<std::mutex> locker(d_->mutex);
        handle = d_->cmd_handle;
        qInfo().noquote() << "disconnect sn : " + QString::fromUtf8(d_->record.serial_no) + " ip: " +
                                 QString::fromUtf8(d_->record.address) + " ch : Command";
        // Forgotten before the library is told, so that no request made meanwhile goes out
        // on a connection that is closing; its own closing report then matches nothing.
        if (handle) {
            d_->cmd_handle = nullptr;
            d_->cmd_status = ZEPL_CONN_CLOSED;
        }
    }
    // ZEPL_Disconnect is called with the mutex released, following the rule that it is never held
    // during a library call on a connection.
    if (handle)
        ZEPL_Disconnect(handle);
}

LXt_Error ZEPLDevice::resetConnectParam()
{
    ZEPL_HANDLE handle;
    QByteArray u, p;
    {
        std::lock_guard<std::mutex> locker(d_->mutex);
        handle = d_->cmd_handle;
        u = d_->user.toUtf8();
        p = d_->pwd.toUtf8();
    }
    // Without a handle, ZEPL_ERR_PARAM is recorded as the last result and ret becomes -1 through
    // the comma expression, so the failure path logs -1.
    int ret = handle ? ZEPLDeviceImpl::noteResult(ZEPL_ResetConnectParam(handle, u.constData(), p.constData()))
                     : (ZEPLDeviceImpl::noteResult(ZEPL_ERR_PARAM), -1);
    if (ret == ZEPL_OK)
        return LXt_Success;
    qCritical().noquote() << QString("ret = %1").arg(ret);
    return LXt_Failed;
}

// Defines a ZEPLDevice setter that serializes param with its toJson into the body and sends it
// with export_fn. #method supplies the log name.
#define BODY_REQUEST(method, type, export_fn)                                                       \
    LXt_Error ZEPLDevice::method(const type &param)                                                \
    {                                                                                               \
        return bodyRequest(d_, #method, [&](char *b, int n) { return param.toJson(b, n); }, export_fn); \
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
    // Whether the OSD text is encoded as GBK depends on the device's software version, read under
    // the mutex. The body is logged before sending.
    bool gbk;
    {
        std::lock_guard<std::mutex> locker(d_->mutex);
        gbk = osdNeedsGbk(d_->record.software_version);
    }
    return bodyRequest(d_, "setVideoOSD", [&](char *b, int n) { return param.toJson(b, n, gbk); }, ZEPL_SetVideoOSD,
                       true);
}

LXt_Error ZEPLDevice::syncDeviceTime()
{
    // The current time in seconds since the epoch is taken once, before the connection check, and
    // serialized into the body.
    int64_t now = QDateTime::currentSecsSinceEpoch();
    return bodyRequest(d_, "syncDeviceTime", [&](char *b, int n) { return deviceTimeToJson(b, n, now); },
                       ZEPL_SetDeviceTime);
}

// Defines a ZEPLDevice method with no arguments that issues a single library call on the command
// handle.
#define PLAIN_REQUEST(method, export_fn)                                                             \
    LXt_Error ZEPLDevice::method() { return request(d_, #method, [](ZEPL_HANDLE h) { return export_fn(h); }); }

PLAIN_REQUEST(rebootDevice, ZEPL_RebootDevice)
PLAIN_REQUEST(clearCustomData, ZEPL_ClearCustomData)
PLAIN_REQUEST(factoryTestMic, ZEPL_FactoryTestMic)
PLAIN_REQUEST(factoryTestSpeaker, ZEPL_FactoryTestSpeaker)
PLAIN_REQUEST(factoryTestAlarmIn, ZEPL_FactoryTestAlarmIn)
PLAIN_REQUEST(factoryTestAlarmOut, ZEPL_FactoryTestAlarmOut)
PLAIN_REQUEST(factoryTestWifiSpeed, ZEPL_FactoryTestWifiSpeed)
PLAIN_REQUEST(factoryTestMultiSensor, ZEPL_FactoryTestMultiSensor)
PLAIN_REQUEST(startTalk, ZEPL_StartTalk)
PLAIN_REQUEST(stopTalk, ZEPL_StopTalk)

LXt_Error ZEPLDevice::resetDevice(int mode)
{
    return request(d_, "resetDevice", [&](ZEPL_HANDLE h) { return ZEPL_ResetDevice(h, mode); });
}

LXt_Error ZEPLDevice::factoryTestIRCut(int value)
{
    return request(d_, "factoryTestIRCut", [&](ZEPL_HANDLE h) { return ZEPL_FactoryTestIRCut(h, value); });
}

LXt_Error ZEPLDevice::factoryTestLamp(int value)
{
    return request(d_, "factoryTestLamp", [&](ZEPL_HANDLE h) { return ZEPL_FactoryTestLamp(h, value); });
}

LXt_Error ZEPLDevice::sendTalkData(const uint8_t *data, int length)
{
    return request(d_, "sendTalkData", [&](ZEPL_HANDLE h) { return ZEPL_SendTalkData(h, data, length); });
}

LXt_Error ZEPLDevice::ptzControl(wqp_cmd_ptz_e command, int a, int b)
{
    // The body is built before the connection check. If ptzPresetToJson yields nothing, the
    // command is still sent, with a null body and length 0.
    char body[kBodySize];
    int len = ptzPresetToJson(body, sizeof body, command, b);
    return request(d_, "ptzControl", [&](ZEPL_HANDLE h) {
        return ZEPL_PtzControl(h, command, a, len > 0 ? reinterpret_cast<const uint8_t *>(body) : nullptr,
                               len > 0 ? len : 0, nullptr, nullptr);
    });
}

LXt_Error ZEPLDevice::getFactoryTestWifiSignal(DevWifiData &data)
{
    // The buffer is zero-filled so that an answer shorter than 4096 bytes ends in a NUL for the
    // strlen below; size goes in as the capacity.
    char answer[kBodySize] = {};
    int size = sizeof answer;
    LXt_Error r = request(d_, "getFactoryTestWifiSignal",
                          [&](ZEPL_HANDLE h) { return ZEPL_FactoryTestWifiSignal(h, answer, &size); });
    if (r != LXt_Success)
        return r;
    // A parse failure returns LXt_ParseMsgFailed even though the request succeeded. The recorded
    // last result remains the library's.
    int ret = HMessageParse::parseWifiData(answer, (int)strlen(answer), &data);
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
    LXt_Error r = request(d_, "getFactoryTest4gSignal",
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
    LXt_Error r = request(d_, "getStorageDiskInfo",
                          [&](ZEPL_HANDLE h) { return ZEPL_GetStorageDiskInfo(h, answer, &size); });
    if (r != LXt_Success)
        return r;
    // The parser's return value is not checked here, so LXt_Success depends only on the request.
    HMessageParse::parseStorageDisk(answer, (int)strlen(answer), &disk);
    return LXt_Success;
}

LXt_Error ZEPLDevice::formatStorageDisk(std::function<void(int)> progress)
{
    {
        std::lock_guard<std::mutex> locker(d_->mutex);
        // The callback is stored before the request goes out, so progress reports that
        // onDiskFormat receives during the format reach it.
        d_->format_progress = std::move(progress);
    }
    return request(d_, "formatStorageDisk", [](ZEPL_HANDLE h) { return ZEPL_FormatStorageDisk(h); });
}

LXt_Error ZEPLDevice::lanSetNetwork(const QString &nvr_mac, const net_param_s &param)
{
    // Sent through the LAN service and address from a snapshot of the search record, not the
    // command connection, so no connect is needed.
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
    _tag_wqs_lan_search_userdata_s rec = getUserData();
    // Also goes through the LAN service from the search record, so it works without a command
    // connection.
    return ZEPLDeviceImpl::deviceResult(ZEPL_EnableFactoryTestMode(rec.lan_service, rec.address, mode),
                                        "EnableFactoryTestMode");
}

LXt_Error ZEPLDevice::requestVideoIFrame(StreamChannel channel)
{
    ZEPL_HANDLE h = d_->commandHandle();
    if (!h) {
        qWarning() << "command handle is null";
        ZEPLDeviceImpl::noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    if (channel != MainStream && channel != SubStream) {
        qWarning().noquote() << QString("stream%1 is invalid").arg((int)channel);
        ZEPLDeviceImpl::noteResult(0);
        return LXt_InvalidParam;
    }
    // The handle is checked before the channel. MainStream maps to 0 and SubStream to 1 in the
    // library call.
    int ret = ZEPLDeviceImpl::noteResult(ZEPL_RequestVideoIFrame(h, channel == MainStream ? 0 : 1));
    if (ret == ZEPL_OK)
        return LXt_Success;
    qWarning().noquote() << QString("request i frame failed ret = %1").arg(ret);
    return LXt_DeviceFailed;
}
