/*
 * zepldeviceimpl.cpp - a device's state, its connection-state handler and the live frame
 * handlers that fill the stream rings.
 */
#include "zepldeviceimpl.h"

#include <QDebug>
#include <cstring>

#include "deviceregistry.h"

namespace {

constexpr uint32_t kRecordHeader = 56;

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

void put64(uint8_t *p, uint64_t v)
{
    put32(p, (uint32_t)v);
    put32(p + 4, (uint32_t)(v >> 32));
}

uint32_t pad8(uint32_t n)
{
    return (8 - (n & 7)) & 7;
}

// Per thread, so that a batch running many devices on many threads reads its own result.
thread_local int t_last_result = 0;

} // namespace

ZEPLDeviceImpl::ZEPLDeviceImpl()
{
    memset(&record, 0, sizeof record);
    initSearchRecordDefaults(&record);
    mallocStreamRingBuf();
    registerDevice(this);
}

ZEPLDeviceImpl::~ZEPLDeviceImpl()
{
    unregisterDevice(this);
    for (auto &s : streams)
        delete s.ring;
}

ZEPL_HANDLE ZEPLDeviceImpl::commandHandle() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return cmd_handle;
}

int ZEPLDeviceImpl::noteResult(int ret)
{
    t_last_result = ret;
    return ret;
}

int ZEPLDeviceImpl::lastResult()
{
    return t_last_result;
}

LXt_Error ZEPLDeviceImpl::deviceResult(int ret, const char *what)
{
    noteResult(ret);
    if (ret == ZEPL_OK)
        return LXt_Success;
    qCritical().noquote() << what << QString("ret = %1").arg(ret);
    return LXt_DeviceFailed;
}

int ZEPLDeviceImpl::channelOf(ZEPL_HANDLE handle) const
{
    for (int ch = 0; ch < 2; ++ch)
        if (handle && streams[ch].handle == handle)
            return ch;
    return -1;
}

// Command-connection reports only update cmd_status and, on close, forget the handle. Stream
// reports update that stream's status and return under the mutex. The media switch below is made
// with the mutex released, because it is never held during a library call on a connection.
void ZEPLDeviceImpl::onConnectStatus(ZEPL_HANDLE handle, int status)
{
    int stream = -1;
    {
        std::lock_guard<std::mutex> locker(mutex);
        // A connection closed on request has ended for good: its handle is forgotten so that
        // nothing is sent on it again and a later report from it cannot be taken for ours.
        if (handle && handle == cmd_handle) {
            cmd_status = status;
            if (status == ZEPL_CONN_CLOSED)
                cmd_handle = nullptr;
            return;
        }
        stream = channelOf(handle);
        if (stream < 0)
            return;
        streams[stream].status = (ChannelStatus)status;
        if (status == ZEPL_CONN_CLOSED)
            streams[stream].handle = nullptr;
    }
    // Only a "connected" report goes on to reset the media switches; closing, failed and other
    // reports end here.
    if (status != ZEPL_CONN_CONNECTED)
        return;
    // Every (re)connected stream starts with media off; the reader switches it on again.
    // The library accepts the switch on its own reporting thread, so no helper thread is
    // needed (one could outlive the device).
    streams[stream].video_on = false;
    // The flags are cleared before the library is told, so the frame handlers drop anything that
    // arrives before enableMediaTransmit turns the media on again.
    streams[stream].audio_on = false;
    int ret = ZEPL_EnableMediaTransmit(handle, 0, 0);
    if (ret != ZEPL_OK)
        qWarning().noquote() << QString("ret = %1").arg(ret);
}

// A record is written whole or not at all. The free space for header, payload and padding is
// checked under the ring's hold, so a full ring drops the frame and logs `full` instead of leaving
// a partial record. For example, a length of 1001 needs 56 + 1001 + 7 = 1064 free bytes.
void ZEPLDeviceImpl::putFrame(int ch, const uint8_t header[56], const uint8_t *data, uint32_t length,
                              const char *full)
{
    StreamChannelState &s = streams[ch];
    if (!s.ring) {
        qCritical().noquote() << QString("stream%1 buf is null").arg(ch);
        return;
    }
    uint32_t padding = pad8(length);
    StreamRing::Guard guard = s.ring->hold();
    if (s.ring->freeSpace() < (uint64_t)length + padding + kRecordHeader) {
        qCritical().noquote() << full;
        return;
    }
    s.ring->write(header, kRecordHeader);
    s.ring->write(data, length);
    s.ring->write(nullptr, padding);
    // The frame is counted only after all three writes, so a reader taking a counted frame always
    // finds the complete record behind it.
    s.ring->frameWritten();
}

// The mutex covers only the lookup. It is released before the log line and before the frame is
// copied into the ring, which has its own lock.
int ZEPLDeviceImpl::frameChannel(ZEPL_HANDLE handle) const
{
    int ch;
    {
        std::lock_guard<std::mutex> locker(mutex);
        ch = channelOf(handle);
    }
    if (ch < 0)
        qCritical().noquote() << QString("can not find handle=%1").arg((quintptr)handle, 0, 16);
    return ch;
}

void ZEPLDeviceImpl::onLiveVideoData(ZEPL_HANDLE handle, const wqp_video_frame_s *frame)
{
    int ch = frameChannel(handle);
    // Frames for an unknown handle, or for a stream whose video switch is off, are dropped before
    // any bytes are packed.
    if (ch < 0 || !streams[ch].video_on.load())
        return;
    // Record header layout: marker at 0, a kind word at 4, payload length at 8, per-frame words at
    // 12..28, a 64-bit value at 32 and the padding count at 40. The bytes up to 56 stay zero.
    uint8_t h[kRecordHeader] = {};
    put32(h, ZEPL_FRAME_MARKER);
    // attr16[5] goes to offset 4, ahead of the length; attr16[0..4] fill offsets 12, 16, 20, 24
    // and 28.
    put32(h + 4, (uint32_t)frame->attr16[5]);
    put32(h + 8, frame->length);
    for (int i = 0; i < 5; ++i)
        put32(h + 12 + 4 * i, (uint32_t)frame->attr16[i]);
    put64(h + 32, frame->attr64);
    // The padding count is stored so that the reader can add it to the length at offset 8 and
    // consume exactly one record.
    put32(h + 40, pad8(frame->length));
    putFrame(ch, h, frame->data, frame->length, "video buf is full");
}

void ZEPLDeviceImpl::onLiveAudioData(ZEPL_HANDLE handle, const wqp_audio_frame_s *frame)
{
    int ch = frameChannel(handle);
    if (ch < 0 || !streams[ch].audio_on.load())
        return;
    uint8_t h[kRecordHeader] = {};
    put32(h, ZEPL_FRAME_MARKER);
    put32(h + 4, 4);
    put32(h + 8, frame->length);
    put32(h + 12, frame->attr1);
    put32(h + 16, frame->attr2);
    // attr3 of 1 gives 16, 2 gives 32, and any other value gives 8. The result is written as a
    // 32-bit word at offset 20.
    uint8_t width = (uint8_t)(frame->attr3 == 1 ? 16 : frame->attr3 == 2 ? 32 : 8);
    put32(h + 20, width);
    put32(h + 24, 1);
    put32(h + 28, 0x10000);
    put64(h + 32, frame->attr64);
    put32(h + 40, pad8(frame->length));
    putFrame(ch, h, frame->data, frame->length, "audio buf is full");
}

// Both codec infos are replaced together under the mutex. They are kept only for a known handle
// whose stream has a ring.
void ZEPLDeviceImpl::onCodecChanged(ZEPL_HANDLE handle, const _tag_venc_param_s &video,
                                    const _tag_aenc_param_s &audio)
{
    std::lock_guard<std::mutex> locker(mutex);
    int ch = channelOf(handle);
    if (ch < 0) {
        qCritical().noquote() << QString("can not find handle=%1").arg((quintptr)handle, 0, 16);
        return;
    }
    if (!streams[ch].ring) {
        qCritical().noquote() << QString("stream%1 buf is null").arg(ch);
        return;
    }
    streams[ch].venc = video;
    streams[ch].aenc = audio;
}

// The callback is copied under the mutex and called outside it. A callback that calls back into
// the device, for example to replace itself through formatStorageDisk, therefore does not block on
// the non-recursive mutex.
void ZEPLDeviceImpl::onDiskFormat(int progress)
{
    std::function<void(int)> fn;
    {
        std::lock_guard<std::mutex> locker(mutex);
        fn = format_progress;
    }
    if (fn)
        fn(progress);
}
