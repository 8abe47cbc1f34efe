/*
 * zepldevice.cpp - a device's identity and login data: its search record, connect address
 * and login, its connection and device states, the thread's last library result, and the
 * addresses of the camera's web page and RTSP streams. The other groups of ZEPLDevice.h
 * each have their file: see zepldevice_p.h.
 */
#include "lxzepl/ZEPLDevice.h"

#include <QTextCodec>

#include "zepldevice_p.h"

// The device owns its ZEPLDeviceImpl and deletes it with itself.
ZEPLDevice::ZEPLDevice() : d_(new ZEPLDeviceImpl) {}

ZEPLDevice::~ZEPLDevice()
{
    delete d_;
}

void ZEPLDevice::setUserData(const _tag_wqs_lan_search_userdata_s &record)
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    d_->record = record;
    // A new record replaces the old one whole; the alias takes the record's address only while no
    // alias has been set, so a chosen alias survives later records.
    if (d_->alias.isEmpty())
        d_->alias = QString::fromUtf8(record.address);
}

_tag_wqs_lan_search_userdata_s ZEPLDevice::getUserData() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    return d_->record;
}

void ZEPLDevice::setParam(const QString &ip, int port)
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    d_->conn_ip = ip;
    d_->conn_port = port;
}

void ZEPLDevice::setLogin(const QString &user, const QString &password)
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    d_->user = user;
    d_->pwd = password;
}

QString ZEPLDevice::loginUser() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    return d_->user;
}

QString ZEPLDevice::loginPassword() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    return d_->pwd;
}

int ZEPLDevice::lastLibraryResult()
{
    // Static: the last library result noted on the calling thread, not tied to this device.
    return ZEPLDeviceImpl::lastResult();
}

// Returns the stored field itself, so a caller's assignment changes the login that connect() and
// the URLs use.
QString &ZEPLDevice::userName()
{
    return d_->user;
}

QString &ZEPLDevice::password()
{
    return d_->pwd;
}

QString &ZEPLDevice::alias()
{
    return d_->alias;
}

QString ZEPLDevice::serialNumber() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    return QString::fromUtf8(d_->record.serial_no);
}

bool ZEPLDevice::isConnectParaUsable() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    // Usable means set and neither the all-zero nor the broadcast address.
    return !d_->conn_ip.isEmpty() && d_->conn_ip != "0.0.0.0" && d_->conn_ip != "255.255.255.255";
}

bool ZEPLDevice::isNeedReconnect() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    // True once the connect address differs from the searched address, e.g. after setParam gave
    // another IP.
    return d_->conn_ip != QString::fromUtf8(d_->record.address);
}

ChannelStatus ZEPLDevice::getConnectStatus() const
{
    // The states are atomics read without the mutex.
    return (ChannelStatus)d_->cmd_status.load();
}

DevStatus ZEPLDevice::getDevStatus() const
{
    return (DevStatus)d_->dev_status.load();
}

void ZEPLDevice::setDevStatus(DevStatus status)
{
    // While a transfer runs, any status other than its own makes stopRequested and nap end it.
    d_->dev_status = status;
}

int ZEPLDevice::getStreamChannels() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    return d_->record.stream_count;
}

int ZEPLDevice::getSupportedNetProtocol() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    return d_->record.net_protocol_set;
}

QString ZEPLDevice::getHttpUrl() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    // The password goes into the URL as Base64 of its locale-encoded bytes; the user goes in as
    // text.
    QByteArray local = QTextCodec::codecForLocale()->fromUnicode(d_->pwd);
    return QString("http://%1:%2/view/config.html?username=%3&password=%4")
        .arg(QString::fromUtf8(d_->record.address))
        .arg(d_->record.http_port)
        .arg(d_->user)
        .arg(QString::fromLatin1(local.toBase64()));
}

QStringList ZEPLDevice::getRtspUrls() const
{
    std::lock_guard<std::mutex> locker(d_->mutex);
    QStringList urls;
    // Streams come in pairs: stream_count 4 gives stream1, stream2, stream11, stream12, and an odd
    // last stream gets no URL.
    for (int i = 0; i < d_->record.stream_count / 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
            // RTSP URLs use the connect address, not the searched address that the web page uses.
            QString url = i == 0 ? QString("rtsp://%1:%2@%3:%4/stream%5")
                                       .arg(d_->user, d_->pwd, d_->conn_ip)
                                       .arg(d_->record.rtsp_port)
                                       .arg(j)
                                 : QString("rtsp://%1:%2@%3:%4/stream%5%6")
                                       .arg(d_->user, d_->pwd, d_->conn_ip)
                                       .arg(d_->record.rtsp_port)
                                       .arg(i)
                                       .arg(j);
            urls << url;
        }
    }
    return urls;
}
