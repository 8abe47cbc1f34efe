/*
 * zeplstreamreader.cpp - the live stream reader: the open sequence (stream, login wait,
 * media on, key frame), frames taken whole from the stream's ring and told apart by their
 * record, and the ends a reader reports. stop() wakes the reader's wait in the ring.
 */
#include "lxzepl/ZEPLStreamReader.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framerecord.h"
#include "lxzepl/ZEPLDevice.h"
#include "zepldevice_p.h"

namespace {

constexpr int kLoginPollMs = 20;

} // namespace

class ZEPLStreamReader::Private {
public:
    Private(ZEPLDevice &dev, StreamChannel ch, const Options &opts) : device(dev), channel(ch), options(opts) {}

    ZEPLDevice &device;
    const StreamChannel channel;
    const Options options;
    bool opened = false;         // the stream was opened by this reader and not closed since
    std::vector<uint8_t> buffer; // a frame header, then room for the frame's data and padding
    std::atomic<bool> stop{false};
    std::mutex stop_mutex; // with stopped, wakes the login wait of open()
    std::condition_variable stopped;

    // Waits up to ms for stop(); true when it came.
    bool waitForStop(int ms)
    {
        std::unique_lock<std::mutex> lock(stop_mutex);
        return stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop.load(); });
    }
    bool connected() const { return device.getStreamStatus(channel) == ChannelConnected; }
};

ZEPLStreamReader::ZEPLStreamReader(ZEPLDevice &device, StreamChannel channel)
    : ZEPLStreamReader(device, channel, Options())
{
}

ZEPLStreamReader::ZEPLStreamReader(ZEPLDevice &device, StreamChannel channel, const Options &options)
    : d_(new Private(device, channel, options))
{
}

ZEPLStreamReader::~ZEPLStreamReader()
{
    close();
    delete d_;
}

ZEPLStreamReader::Result ZEPLStreamReader::open()
{
    if (d_->stop.load())
        return Stopped;
    if (d_->buffer.empty()) {
        size_t room = d_->options.frameRoom;
        if (room == 0)
            room = ZEPLDeviceImpl::of(d_->device)->streamRingCapacity(d_->channel);
        d_->buffer.resize(sizeof(_tag_wqp_frame_header) + room);
    }
    if (d_->device.openStream(d_->channel, d_->options.connectWaitMs) != LXt_Success) {
        d_->device.closeStream(d_->channel);
        return OpenFailed;
    }
    d_->opened = true;
    QElapsedTimer waited;
    waited.start();
    while (!d_->connected()) {
        if (waited.elapsed() >= d_->options.connectWaitMs) {
            close();
            return ConnectTimeout;
        }
        if (d_->waitForStop(kLoginPollMs)) {
            close();
            return Stopped;
        }
    }
    if (d_->device.enableMediaTransmit(d_->channel, d_->options.video, d_->options.audio) != LXt_Success) {
        close();
        return OpenFailed;
    }
    // The key frame goes over the command connection; without one the stream still runs
    // and the decoder waits for the camera's next key frame.
    if (d_->options.video)
        d_->device.requestVideoIFrame(d_->channel);
    return d_->stop.load() ? Stopped : Opened;
}

ZEPLStreamReader::Result ZEPLStreamReader::next(ZEPLStreamFrame *frame)
{
    return next(frame, d_->options.readWaitMs);
}

ZEPLStreamReader::Result ZEPLStreamReader::next(ZEPLStreamFrame *frame, int wait_ms)
{
    if (d_->stop.load())
        return Stopped;
    if (!d_->opened || !frame)
        return OpenFailed;
    auto *header = reinterpret_cast<_tag_wqp_frame_header *>(d_->buffer.data());
    const LXt_Error ret = d_->device.readFrame(d_->channel, header, d_->buffer.size(), wait_ms);
    switch (ret) {
    case LXt_Success:
        frame->audio = lxzepl::isAudioFrame(*header);
        frame->header = header;
        frame->data = reinterpret_cast<const uint8_t *>(header + 1);
        frame->length = header->data_length;
        frame->time = header->attr64;
        return GotFrame;
    case LXt_FrameTooLarge: // skipped (and logged) by readFrame; the frames after it follow
        return NoFrame;
    case LXt_Timeout:
        if (d_->stop.load())
            return Stopped;
        return d_->connected() ? NoFrame : ConnectionLost;
    case LXt_StreamOffline:
        return ConnectionLost;
    default:
        return ReadFailed;
    }
}

ZEPLStreamReader::Result ZEPLStreamReader::run(const std::function<bool(const ZEPLStreamFrame &)> &on_frame)
{
    QElapsedTimer quiet;
    quiet.start();
    ZEPLStreamFrame frame;
    for (;;) {
        const Result r = next(&frame);
        if (r == GotFrame) {
            quiet.restart();
            if (on_frame && !on_frame(frame))
                return Stopped;
        } else if (r == NoFrame) {
            if (d_->options.silenceMs > 0 && quiet.elapsed() >= d_->options.silenceMs)
                return Silent;
        } else {
            return r;
        }
    }
}

void ZEPLStreamReader::stop()
{
    {
        std::lock_guard<std::mutex> lock(d_->stop_mutex);
        d_->stop = true;
    }
    d_->stopped.notify_all();
    ZEPLDeviceImpl::of(d_->device)->wakeStreamReader(d_->channel);
}

bool ZEPLStreamReader::stopRequested() const
{
    return d_->stop.load();
}

void ZEPLStreamReader::close()
{
    if (!d_->opened)
        return;
    d_->opened = false;
    d_->device.closeStream(d_->channel);
}

const char *ZEPLStreamReader::resultName(Result result)
{
    switch (result) {
    case GotFrame: return "GotFrame";
    case NoFrame: return "NoFrame";
    case Opened: return "Opened";
    case Stopped: return "Stopped";
    case OpenFailed: return "OpenFailed";
    case ConnectTimeout: return "ConnectTimeout";
    case ConnectionLost: return "ConnectionLost";
    case Silent: return "Silent";
    case ReadFailed: return "ReadFailed";
    }
    return "?";
}
