/*
 * zepldevice_connection.cpp - the command connection of a device: connect, disconnect and
 * the login reset; and the connection-state handler that stores every status the library
 * reports for the command and stream connections.
 */
#include <QDebug>

#include "lxzepl/ZEPLDevice.h"
#include "zepldevice_p.h"

namespace {

constexpr int kCommandChannel = 2;
constexpr int kCommandChannelBit = 16;

// ChannelStatus names the library's connection statuses with their values.
constexpr bool sameStatus(int lx, int lib)
{
    return lx == lib;
}
static_assert(sameStatus(ChannelConnected, ZEPL_CONN_CONNECTED) &&
                  sameStatus(ChannelNoService, ZEPL_CONN_NO_CHANNEL) &&
                  sameStatus(ChannelMaxConnections, ZEPL_CONN_MAX_CONN) &&
                  sameStatus(ChannelAuthFailed, ZEPL_CONN_AUTH_FAILED) &&
                  sameStatus(ChannelFailed, ZEPL_CONN_FAILED) &&
                  sameStatus(ChannelClosed, ZEPL_CONN_CLOSED) &&
                  sameStatus(ChannelPeerClosed, ZEPL_CONN_PEER_CLOSED) &&
                  sameStatus(ChannelLost, ZEPL_CONN_LOST) &&
                  sameStatus(ChannelNoResource, ZEPL_CONN_NO_RESOURCE) &&
                  sameStatus(ChannelUpgrading, ZEPL_CONN_UPGRADING),
              "ChannelStatus and zepl_conn_status_e disagree");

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
        protocols = d_->record.net_protocol_set;
        u = d_->user.toUtf8();
        p = d_->pwd.toUtf8();
    }
    qInfo().noquote() << "connect ip: " + ip + " ch: Command";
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
    int ret = ZEPLDeviceImpl::noteResult(ZEPL_Connect(0, 0, ip.toUtf8().constData(), port, kCommandChannel,
                                                      u.constData(), p.constData(), nullptr, 0,
                                                      (uint64_t)(uintptr_t)d_, timeout_ms, &handle));
    if (ret != ZEPL_OK) {
        d_->cmd_status = ChannelConnectFailed;
        qCritical().noquote() << QString(" ret = %1\n").arg(ret);
        return LXt_Failed;
    }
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
            d_->cmd_status = ChannelClosed;
        }
    }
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
    int ret = handle ? ZEPLDeviceImpl::noteResult(ZEPL_ResetConnectParam(handle, u.constData(), p.constData()))
                     : (ZEPLDeviceImpl::noteResult(ZEPL_ERR_PARAM), -1);
    if (ret == ZEPL_OK)
        return LXt_Success;
    qCritical().noquote() << QString("ret = %1").arg(ret);
    return LXt_Failed;
}

void ZEPLDeviceImpl::onConnectStatus(ZEPL_HANDLE handle, int status)
{
    int stream = -1;
    {
        std::lock_guard<std::mutex> locker(mutex);
        // A connection closed on request has ended for good: its handle is forgotten so that
        // nothing is sent on it again and a later report from it cannot be taken for ours.
        if (handle && handle == cmd_handle) {
            cmd_status = status;
            if (status == ChannelClosed)
                cmd_handle = nullptr;
            return;
        }
        stream = channelOf(handle);
        if (stream < 0)
            return;
        if (status != ChannelConnected) {
            streams[stream].status = (ChannelStatus)status;
            if (status == ChannelClosed)
                streams[stream].handle = nullptr;
            return;
        }
    }
    // Every (re)connected stream starts with media off; the reader switches it on again.
    // Media goes off before the status says connected, so a reader that sees the status
    // and switches media on is never overruled by this. The library accepts the switch on
    // its own reporting thread, so no helper thread is needed (one could outlive the device).
    streams[stream].video_on = false;
    streams[stream].audio_on = false;
    int ret = ZEPL_EnableMediaTransmit(handle, 0, 0);
    if (ret != ZEPL_OK)
        qWarning().noquote() << QString("ret = %1").arg(ret);
    std::lock_guard<std::mutex> locker(mutex);
    if (streams[stream].handle == handle) // not closed or replaced meanwhile
        streams[stream].status = ChannelConnected;
}
