/*
 * zepldeviceimpl_stream.cpp - opening and closing the two live streams, the media switches
 * and reading whole frames out of a stream's ring.
 */
#include <QDebug>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zepldeviceimpl.h"

namespace {

// Ring capacities: 2 MiB for channel 0 and 512 KiB for channel 1.
constexpr uint32_t kRingSize[2] = {2097152, 524288};
// Must equal the writer's record header size in zepldeviceimpl.cpp, or reader and writer would
// disagree on where records begin.
constexpr uint32_t kRecordHeader = 56;

bool validChannel(int ch)
{
    return ch == 0 || ch == 1;
}

// Little-endian read, the inverse of put32: bytes 04 03 02 01 give 0x01020304.
uint32_t get32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

} // namespace

void ZEPLDeviceImpl::mallocStreamRingBuf()
{
    // Only missing rings are created, so calling this again keeps existing rings and their
    // contents.
    for (int ch = 0; ch < 2; ++ch)
        if (!streams[ch].ring)
            streams[ch].ring = StreamRing::create(kRingSize[ch]);
}

LXt_Error ZEPLDeviceImpl::openStream(int ch, int timeout_ms)
{
    QString ip;
    int port;
    QByteArray u, p;
    {
        std::lock_guard<std::mutex> locker(mutex);
        ip = conn_ip;
        port = conn_port;
        u = user.toUtf8();
        p = pwd.toUtf8();
    }
    // Logged before the channel check, so an invalid channel is also logged.
    qInfo().noquote() << "connect ip: " + ip + " ch: stream" + QString::number(ch);
    if (!validChannel(ch)) {
        qWarning().noquote() << QString("invalid stream channel : %1").arg(ch);
        noteResult(0);
        return LXt_InvalidParam;
    }
    // A handle replaced while live would leave its connection logged in, unread, for good.
    if (streamHandleNoLog(ch))
        closeStream(ch);
    ZEPL_HANDLE handle = nullptr;
    // Held across the call, as for the command connection: the first report waits for the handle.
    std::lock_guard<std::mutex> locker(mutex);
    // The mutex is still held here, so the first connection report for this handle waits until the
    // handle is stored below.
    int ret = noteResult(ZEPL_Connect(0, 0, ip.toUtf8().constData(), port, ch, u.constData(), p.constData(),
                                      nullptr, 0, (uint64_t)(uintptr_t)this, timeout_ms, &handle));
    StreamChannelState &s = streams[ch];
    if (ret != ZEPL_OK) {
        s.status = ChannelConnectFailed;
        qCritical().noquote() << QString(" ret = %1\n").arg(ret);
        return LXt_Failed;
    }
    // The ring is cleared under its own hold after a successful connect, so frames from an earlier
    // connection are not read as new. A failed connect leaves the ring untouched.
    if (s.ring) {
        StreamRing::Guard guard = s.ring->hold();
        s.ring->clear();
    }
    s.handle = handle;
    s.status = ChannelConnecting;
    return LXt_Success;
}

void ZEPLDeviceImpl::closeStream(int ch)
{
    if (!validChannel(ch))
        return;
    ZEPL_HANDLE handle;
    {
        std::lock_guard<std::mutex> locker(mutex);
        handle = streams[ch].handle;
        qInfo().noquote() << "disconnect sn : " + QString::fromUtf8(record.serial_no) + " ip: " + conn_ip +
                                 " ch : Stream" + QString::number(ch);
    }
    if (!handle)
        return;
    // Disconnect runs with the mutex released. The handle is then cleared only if it is still the
    // one closed, so a handle that openStream installed in between is kept.
    ZEPL_Disconnect(handle);
    std::lock_guard<std::mutex> locker(mutex);
    // The library's own report of the close can no longer find the handle, so it is recorded here.
    if (streams[ch].handle == handle) {
        streams[ch].handle = nullptr;
        streams[ch].status = (ChannelStatus)ZEPL_CONN_CLOSED;
    }
}

ZEPL_HANDLE ZEPLDeviceImpl::streamHandleNoLog(int ch) const
{
    std::lock_guard<std::mutex> locker(mutex);
    return streams[ch].handle;
}

ZEPL_HANDLE ZEPLDeviceImpl::streamHandle(int ch) const
{
    ZEPL_HANDLE handle = streamHandleNoLog(ch);
    if (!handle)
        qWarning().noquote() << QString("stream %1 handle is null").arg(ch);
    return handle;
}

LXt_Error ZEPLDeviceImpl::enableMediaTransmit(int ch, bool video, bool audio)
{
    if (!validChannel(ch)) {
        noteResult(0);
        return LXt_InvalidParam;
    }
    ZEPL_HANDLE handle = streamHandle(ch);
    if (!handle) {
        noteResult(ZEPL_ERR_PARAM);
        return LXt_NotConnected;
    }
    // The switches are set before the library call, so frames right after the switch are not
    // dropped by the frame handlers. They remain set even if the call fails.
    streams[ch].video_on = video;
    streams[ch].audio_on = audio;
    return deviceResult(ZEPL_EnableMediaTransmit(handle, video, audio), "enableMediaTransmit");
}

LXt_Error ZEPLDeviceImpl::setMediaDataTimeout(int ch, int timeout_ms)
{
    if (!validChannel(ch))
        return LXt_InvalidParam;
    ZEPL_HANDLE handle = streamHandle(ch);
    if (!handle)
        return LXt_NotConnected;
    // The library's result is not inspected; with an open stream this always returns LXt_Success.
    ZEPL_SetMediaDataTimeout(handle, timeout_ms);
    return LXt_Success;
}

// A frame is taken off the ring only whole: its header first (into a local copy, so that a
// buffer smaller than the record header is never written past), then its bytes, which are
// skipped instead of copied when they would not fit the caller's buffer.
LXt_Error ZEPLDeviceImpl::readFrame(int ch, _tag_wqp_frame_header *header, size_t capacity, int wait_ms)
{
    if (!header || capacity < sizeof(_tag_wqp_frame_header)) {
        qCritical().noquote() << QString("frame = %1, capacity = %2").arg((quintptr)header).arg(capacity);
        return LXt_InvalidParam;
    }
    if (!validChannel(ch) || !streams[ch].ring) {
        qCritical().noquote() << QString("stream%1 buf or semap is invalid").arg(ch);
        return LXt_StreamBufInvalid;
    }
    StreamChannelState &s = streams[ch];
    // The hold is kept through the whole read, so putFrame cannot write into the ring while a
    // record is being consumed.
    StreamRing::Guard guard = s.ring->hold();
    // takeFrame is given the guard and waits up to wait_ms. False means no whole frame arrived in
    // time.
    if (!s.ring->takeFrame(guard, wait_ms)) {
        guard.unlock();
        qInfo().noquote() << QString("readFrame timeout %1 ms").arg(wait_ms);
        return LXt_Timeout;
    }
    uint8_t record[kRecordHeader];
    uint8_t *out = reinterpret_cast<uint8_t *>(header);
    int err = 0;
    uint64_t want = 0;
    uint32_t n = s.ring->read(record, kRecordHeader);
    if (n < kRecordHeader) {
        qCritical().noquote() << QString("stream buf is corrupted ret = %1").arg(n);
        err = 1;
    } else if (get32(record) != ZEPL_FRAME_MARKER) {
        qCritical().noquote() << QString("frame header is corrupted %1").arg(get32(record));
        err = 2;
    } else {
        // Only the caller's header struct is filled from the 56-byte record.
        memcpy(out, record, sizeof(_tag_wqp_frame_header));
        // Payload plus padding, the bytes left in this record: a length of 1001 with padding 7
        // gives 1008.
        want = (uint64_t)get32(record + 8) + get32(record + 40);
        if (want > capacity - sizeof(_tag_wqp_frame_header)) {
            // Skipping keeps the ring aligned on the next record: a complete skip gives code 4
            // (too large), a short one code 3. The clamp matters because the two 32-bit fields can
            // sum past UINT32_MAX.
            err = s.ring->skip((uint32_t)std::min<uint64_t>(want, UINT32_MAX)) < want ? 3 : 4;
        } else if (s.ring->read(out + sizeof(_tag_wqp_frame_header), (uint32_t)want) < want) {
            err = 3;
        }
    }
    // The ring is released before any logging so the writer is not held up.
    guard.unlock();
    if (!err)
        return LXt_Success;
    if (err == 4) {
        qWarning().noquote() << QString("frame of %1 bytes skipped: the reader's buffer holds %2")
                                    .arg(want)
                                    .arg(capacity - sizeof(_tag_wqp_frame_header));
        return LXt_FrameTooLarge;
    }
    if (err == 3)
        qCritical().noquote() << "frame data is corrupted";
    qCritical().noquote() << QString("err = %1").arg(err);
    // Under the mutex, the stream status decides: corruption on a connected stream is reported as
    // data corruption, otherwise as offline.
    std::lock_guard<std::mutex> locker(mutex);
    return s.status == ZEPL_CONN_CONNECTED ? LXt_StreamDataCorrupted : LXt_StreamOffline;
}
