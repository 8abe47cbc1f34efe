/*
 * zepldevice_streams.cpp - the two live streams of a device: opening and closing them, the
 * media switches, the key-frame request, the codec report, reading whole frames out of a
 * stream's ring, and talk-back; and the library's live handlers that fill the rings. A
 * frame's record in the ring is framerecord.h's.
 */
#include <QDebug>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "byteorder.h"
#include "framerecord.h"
#include "lxzepl/ZEPLDevice.h"
#include "zepldevice_p.h"

using lxzepl::FrameRecord;

namespace {

// Ring sizes indexed by channel: 2 MiB for channel 0, 512 KiB for channel 1.
constexpr uint32_t kRingSize[2] = {2097152, 524288};

// 0 and 1 are the only valid indexes into streams and kRingSize.
bool validChannel(int ch)
{
    return ch == 0 || ch == 1;
}

} // namespace

// ---- ZEPLDevice: the stream methods ----

LXt_Error ZEPLDevice::openStream(StreamChannel channel, int timeout_ms)
{
    return d_->openStream(channel, timeout_ms);
}

void ZEPLDevice::closeStream(StreamChannel channel)
{
    d_->closeStream(channel);
}

ChannelStatus ZEPLDevice::getStreamStatus(StreamChannel channel) const
{
    // Out-of-range channels read as ChannelIdle instead of indexing past streams.
    if (channel != MainStream && channel != SubStream)
        return ChannelIdle;
    std::lock_guard<std::mutex> locker(d_->mutex);
    return d_->streams[channel].status;
}

LXt_Error ZEPLDevice::enableMediaTransmit(StreamChannel channel, bool video, bool audio)
{
    return d_->enableMediaTransmit(channel, video, audio);
}

LXt_Error ZEPLDevice::setMediaDataTimeout(StreamChannel channel, int timeout_ms)
{
    return d_->setMediaDataTimeout(channel, timeout_ms);
}

LXt_Error ZEPLDevice::requestVideoIFrame(StreamChannel channel)
{
    // The key-frame request goes over the command connection, not a stream handle, so a missing
    // command handle is reported before a bad channel.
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
    // MainStream is sent as 0 and the other valid channel as 1; the return becomes this thread's
    // last result.
    int ret = ZEPLDeviceImpl::noteResult(ZEPL_RequestVideoIFrame(h, channel == MainStream ? 0 : 1));
    if (ret == ZEPL_OK)
        return LXt_Success;
    qWarning().noquote() << QString("request i frame failed ret = %1").arg(ret);
    return LXt_DeviceFailed;
}

LXt_Error ZEPLDevice::getCodecInfo(StreamChannel channel, _tag_venc_param_s &video, _tag_aenc_param_s &audio) const
{
    if (channel != MainStream && channel != SubStream)
        return LXt_InvalidParam;
    // Both codec structs are copied under the mutex, which onCodecChanged also holds while writing
    // them, so a report arriving meanwhile is never read half-written.
    std::lock_guard<std::mutex> locker(d_->mutex);
    video = d_->streams[channel].venc;
    audio = d_->streams[channel].aenc;
    return LXt_Success;
}

LXt_Error ZEPLDevice::readFrame(StreamChannel channel, _tag_wqp_frame_header *header, size_t capacity, int wait_ms)
{
    return d_->readFrame(channel, header, capacity, wait_ms);
}

LXt_Error ZEPLDevice::startTalk()
{
    // Talk-back uses the command connection, not a stream handle.
    return d_->commandRequest("startTalk", [](ZEPL_HANDLE h) { return ZEPL_StartTalk(h); });
}

LXt_Error ZEPLDevice::stopTalk()
{
    return d_->commandRequest("stopTalk", [](ZEPL_HANDLE h) { return ZEPL_StopTalk(h); });
}

LXt_Error ZEPLDevice::sendTalkData(const uint8_t *data, int length)
{
    return d_->commandRequest("sendTalkData", [&](ZEPL_HANDLE h) { return ZEPL_SendTalkData(h, data, length); });
}

// ---- ZEPLDeviceImpl: the stream connections and rings ----

void ZEPLDeviceImpl::mallocStreamRingBuf()
{
    // Only missing rings are created, so a second call keeps the existing rings and their frames.
    for (int ch = 0; ch < 2; ++ch)
        if (!streams[ch].ring)
            streams[ch].ring = StreamRing::create(kRingSize[ch]);
}

LXt_Error ZEPLDeviceImpl::openStream(int ch, int timeout_ms)
{
    // Connection data are copied under the mutex and the lock is released before closeStream,
    // which takes the same mutex.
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
    // The device pointer is handed to the library as the connection's user value, cast to
    // uint64_t.
    int ret = noteResult(ZEPL_Connect(0, 0, ip.toUtf8().constData(), port, ch, u.constData(), p.constData(),
                                      nullptr, 0, (uint64_t)(uintptr_t)this, timeout_ms, &handle));
    StreamChannelState &s = streams[ch];
    // On failure only the status is set; the channel's handle slot is not written.
    if (ret != ZEPL_OK) {
        s.status = ChannelConnectFailed;
        qCritical().noquote() << QString(" ret = %1\n").arg(ret);
        return LXt_Failed;
    }
    // Frames left from an earlier connection are dropped under the ring's lock before the new
    // handle is stored, so a reader never gets them after reconnecting.
    if (s.ring) {
        StreamRing::Guard guard = s.ring->hold();
        s.ring->clear();
    }
    s.handle = handle;
    // A successful connect call marks the stream ChannelConnecting only; nothing here sets
    // ChannelConnected.
    s.status = ChannelConnecting;
    return LXt_Success;
}

void ZEPLDeviceImpl::closeStream(int ch)
{
    if (!validChannel(ch))
        return;
    ZEPL_HANDLE handle;
    {
        // The handle is read under the lock, and ZEPL_Disconnect runs after the lock is released,
        // keeping the mutex out of library calls.
        std::lock_guard<std::mutex> locker(mutex);
        handle = streams[ch].handle;
        qInfo().noquote() << "disconnect sn : " + QString::fromUtf8(record.serial_no) + " ip: " + conn_ip +
                                 " ch : Stream" + QString::number(ch);
    }
    if (!handle)
        return;
    ZEPL_Disconnect(handle);
    std::lock_guard<std::mutex> locker(mutex);
    // The library's own report of the close can no longer find the handle, so it is recorded here.
    if (streams[ch].handle == handle) {
        streams[ch].handle = nullptr;
        streams[ch].status = ChannelClosed;
    }
}

ZEPL_HANDLE ZEPLDeviceImpl::streamHandleNoLog(int ch) const
{
    // The channel is not checked here; callers validate it first.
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
    // The switches change before the library call, so the live handlers follow the new settings
    // even when that call fails.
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
    // The library's return is neither checked nor recorded; a valid open channel always gives
    // LXt_Success.
    ZEPL_SetMediaDataTimeout(handle, timeout_ms);
    return LXt_Success;
}

// A frame is taken off the ring only whole: its record header first (decoded into the
// caller's header, so that a buffer smaller than the record header is never written past),
// then its bytes, which are skipped instead of copied when they would not fit the buffer.
LXt_Error ZEPLDeviceImpl::readFrame(int ch, _tag_wqp_frame_header *header, size_t capacity, int wait_ms)
{
    // capacity counts the header plus the space after it that receives the frame's bytes.
    if (!header || capacity < sizeof(_tag_wqp_frame_header)) {
        qCritical().noquote() << QString("frame = %1, capacity = %2").arg((quintptr)header).arg(capacity);
        return LXt_InvalidParam;
    }
    if (!validChannel(ch) || !streams[ch].ring) {
        qCritical().noquote() << QString("stream%1 buf or semap is invalid").arg(ch);
        return LXt_StreamBufInvalid;
    }
    StreamChannelState &s = streams[ch];
    StreamRing::Guard guard = s.ring->hold();
    // takeFrame waits up to wait_ms for a whole frame; when none comes, the ring lock is dropped
    // before logging and LXt_Timeout is returned.
    if (!s.ring->takeFrame(guard, wait_ms)) {
        guard.unlock();
        qInfo().noquote() << QString("readFrame timeout %1 ms").arg(wait_ms);
        return LXt_Timeout;
    }
    uint8_t bytes[FrameRecord::kSize];
    FrameRecord record{};
    // The frame's bytes go right after the header in the caller's buffer.
    uint8_t *data = reinterpret_cast<uint8_t *>(header + 1);
    // err: 0 read, 1 short record, 2 record that fails to decode, 3 body read or skip cut short, 4
    // body skipped because it does not fit.
    int err = 0;
    uint64_t want = 0;
    uint32_t n = s.ring->read(bytes, FrameRecord::kSize);
    if (n < FrameRecord::kSize) {
        qCritical().noquote() << QString("stream buf is corrupted ret = %1").arg(n);
        err = 1;
    } else if (!record.decode(bytes)) {
        qCritical().noquote() << QString("frame header is corrupted %1").arg(lxzepl::readLe32(bytes));
        err = 2;
    } else {
        *header = record.header;
        want = record.bodyLength();
        // Example: with capacity of sizeof header plus 1000, a 1200-byte body is skipped whole and
        // gives LXt_FrameTooLarge, while an 800-byte body is read into data. A body above
        // UINT32_MAX can only be skipped in part, which counts as err 3.
        if (want > capacity - sizeof(_tag_wqp_frame_header)) {
            err = s.ring->skip((uint32_t)std::min<uint64_t>(want, UINT32_MAX)) < want ? 3 : 4;
        } else if (s.ring->read(data, (uint32_t)want) < want) {
            err = 3;
        }
    }
    // The ring lock is released before logging and before the device mutex is taken below.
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
    // Errors 1 to 3 are told apart by the stream's status: corrupt data on a connected stream,
    // offline otherwise.
    std::lock_guard<std::mutex> locker(mutex);
    return s.status == ChannelConnected ? LXt_StreamDataCorrupted : LXt_StreamOffline;
}

void ZEPLDeviceImpl::wakeStreamReader(int ch)
{
    if (!validChannel(ch) || !streams[ch].ring)
        return;
    // The wake is sent under the ring's lock, the same lock readFrame holds while it waits for a
    // frame.
    StreamRing::Guard guard = streams[ch].ring->hold();
    streams[ch].ring->wakeReader();
}

uint32_t ZEPLDeviceImpl::streamRingCapacity(int ch) const
{
    // 0 for an invalid channel or a channel without a ring.
    return validChannel(ch) && streams[ch].ring ? streams[ch].ring->capacity() : 0;
}

// ---- the live handlers (library threads) ----

void ZEPLDeviceImpl::putFrame(int ch, const uint8_t *record, const uint8_t *data, uint32_t length,
                              const char *full)
{
    StreamChannelState &s = streams[ch];
    if (!s.ring) {
        qCritical().noquote() << QString("stream%1 buf is null").arg(ch);
        return;
    }
    // A frame needs its record, its bytes and the padding paddingTo8 gives; if all of it does not
    // fit, the frame is dropped with the given message, so the ring never holds part of a frame.
    uint32_t padding = lxzepl::paddingTo8(length);
    StreamRing::Guard guard = s.ring->hold();
    if (s.ring->freeSpace() < (uint64_t)length + padding + FrameRecord::kSize) {
        qCritical().noquote() << full;
        return;
    }
    s.ring->write(record, FrameRecord::kSize);
    s.ring->write(data, length);
    s.ring->write(nullptr, padding);
    // frameWritten comes only after all three writes, so the ring counts a frame only once it is
    // whole.
    s.ring->frameWritten();
}

int ZEPLDeviceImpl::frameChannel(ZEPL_HANDLE handle) const
{
    int ch;
    {
        std::lock_guard<std::mutex> locker(mutex);
        // channelOf needs the mutex; the failure log runs after it is released.
        ch = channelOf(handle);
    }
    if (ch < 0)
        qCritical().noquote() << QString("can not find handle=%1").arg((quintptr)handle, 0, 16);
    return ch;
}

void ZEPLDeviceImpl::onLiveVideoData(ZEPL_HANDLE handle, const wqp_video_frame_s *frame)
{
    int ch = frameChannel(handle);
    // Frames of a handle no channel holds, and frames whose media switch is off, are dropped
    // before any encoding.
    if (ch < 0 || !streams[ch].video_on.load())
        return;
    uint8_t record[FrameRecord::kSize];
    // The record is encoded on the stack, then putFrame copies it into the ring ahead of the
    // frame's bytes.
    FrameRecord::video(*frame).encode(record);
    putFrame(ch, record, frame->data, frame->length, "video buf is full");
}

void ZEPLDeviceImpl::onLiveAudioData(ZEPL_HANDLE handle, const wqp_audio_frame_s *frame)
{
    int ch = frameChannel(handle);
    if (ch < 0 || !streams[ch].audio_on.load())
        return;
    uint8_t record[FrameRecord::kSize];
    FrameRecord::audio(*frame).encode(record);
    putFrame(ch, record, frame->data, frame->length, "audio buf is full");
}

void ZEPLDeviceImpl::onCodecChanged(ZEPL_HANDLE handle, const _tag_venc_param_s &video,
                                    const _tag_aenc_param_s &audio)
{
    // The whole report is handled under the mutex, the same lock getCodecInfo reads under.
    std::lock_guard<std::mutex> locker(mutex);
    int ch = channelOf(handle);
    if (ch < 0) {
        qCritical().noquote() << QString("can not find handle=%1").arg((quintptr)handle, 0, 16);
        return;
    }
    // A channel without a ring keeps its earlier codec info.
    if (!streams[ch].ring) {
        qCritical().noquote() << QString("stream%1 buf is null").arg(ch);
        return;
    }
    streams[ch].venc = video;
    streams[ch].aenc = audio;
}
