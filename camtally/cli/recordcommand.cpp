/*
 * recordcommand.cpp - the record command: a live stream (read by lxzepl's ZEPLStreamReader)
 * to an MP4 file, and its row.
 */
#include "recordcommand.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "commandruns.h"
#include "lxzepl/ZEPLStreamReader.h"
#include "outcometable.h"
#include "skorel_mp4.h"
#include "stopsignals.h"

namespace {

// Milliseconds that runRecord waits for the connection before streaming.
constexpr int kConnectWaitMs = 10000;
// kOpenTimeoutMs and kReadWaitMs go to the stream reader as its connectWaitMs and readWaitMs.
constexpr int kOpenTimeoutMs = 5000;
constexpr int kReadWaitMs = 500;
// Extra time the loop may run beyond the wanted length, which covers the wait before the first
// written frame.
constexpr int kGraceMs = 10000;

// Owns one MP4 writer: it cannot be copied, and the destructor closes it if it is still open.
class Mp4Sink {
public:
    Mp4Sink() = default;
    Mp4Sink(const Mp4Sink &) = delete;
    Mp4Sink &operator=(const Mp4Sink &) = delete;
    ~Mp4Sink() { close(); }
    bool open(const QString &path, const _tag_venc_param_s &v, const _tag_aenc_param_s &a, bool fragments)
    {
        skorel_mp4_video_param_t video{static_cast<uint32_t>(v.codec), v.width, v.height};
        skorel_mp4_audio_param_t audio{static_cast<uint32_t>(a.codec), a.sample_rate, a.bit_width, a.channels};
        // An audio track is written only for these two codec values with a positive rate, channel
        // count and bit width; otherwise every audio frame is dropped.
        hasAudio_ = (a.codec == 33 || a.codec == 34) && a.sample_rate > 0 && a.channels > 0 && a.bit_width > 0;
        writer_ = skorel_create_mp4_file_ex(path.toLocal8Bit().constData(), &video, hasAudio_ ? &audio : nullptr,
                                            fragments ? SKOREL_MP4_FRAGMENTED : 0u);
        return writer_ != nullptr;
    }
    // Writes what is left (the index or the last fragment) and closes: 0, or the failure.
    int close()
    {
        if (!writer_)
            return 0;
        // errno_ keeps the first failure: the writer's own recorded error takes precedence over
        // the errno of a failing close.
        if (errno_ == 0)
            errno_ = skorel_mp4_file_error(writer_);
        const int ret = skorel_close_mp4_file(writer_);
        if (ret != SKOREL_MP4_OK && errno_ == 0)
            errno_ = errno; // the close's own failure (set by skorel)
        writer_ = nullptr;
        return ret;
    }
    // Why the file failed, as the system says it ("No space left on device").
    QString failureText()
    {
        // While the file is still open, the writer's error is fetched first; the text falls back
        // to "write failed" when no errno is known.
        if (writer_ && errno_ == 0)
            errno_ = skorel_mp4_file_error(writer_);
        return errno_ != 0 ? QString::fromLocal8Bit(std::strerror(errno_)) : QStringLiteral("write failed");
    }
    bool isOpen() const { return writer_ != nullptr; }
    bool hasAudio() const { return hasAudio_; }
    int video(const uint8_t *d, uint32_t n, int64_t t, bool key) { return skorel_write_mp4_video(writer_, d, n, t, key ? 1 : 0); }
    int audio(const uint8_t *d, uint32_t n, int64_t t) { return skorel_write_mp4_audio(writer_, d, n, t); }

private:
    skorel_mp4_writer_t *writer_ = nullptr;
    bool hasAudio_ = false;
    int errno_ = 0;
};

struct Recording {
    // A reference to the caller's DevicePtr, which must outlive the Recording.
    const DevicePtr &device;
    StreamChannel channel;
    Mp4Sink sink;
    QElapsedTimer clock;
    qint64 startedMs = -1; // clock time of the first written frame
    // Frame times come from the header's attr64 unless the frame that opened the file had 0 there;
    // in that case the clock's milliseconds are used for every frame.
    bool useFrameTimes = true;
    bool h265 = false;
    bool fragments = true;
    RecordOutcome outcome;

    int64_t timeOf(const _tag_wqp_frame_header *h) const
    {
        return useFrameTimes ? static_cast<int64_t>(h->attr64) : clock.elapsed();
    }
    bool onVideo(const _tag_wqp_frame_header *h, const QString &path);
    bool onAudio(const _tag_wqp_frame_header *h, const QString &path);
    bool writeFailed(int ret, const QString &path);
};

bool Recording::onVideo(const _tag_wqp_frame_header *h, const QString &path)
{
    const auto *data = reinterpret_cast<const uint8_t *>(h + 1);
    // Until the file opens, frames are dropped while the loop keeps going: the file opens at the
    // first key access unit once the report gives codec 1 or 2 (2 being H.265 here) and a positive
    // size.
    if (!sink.isOpen()) {
        // The codec report fixes the track; once the file is open it is not asked again.
        _tag_venc_param_s venc{};
        _tag_aenc_param_s aenc{};
        device->getCodecInfo(channel, venc, aenc);
        h265 = venc.codec == 2;
        if (!isKeyAccessUnit(data, h->data_length, h265) || (venc.codec != 1 && venc.codec != 2) ||
            venc.width <= 0 || venc.height <= 0)
            return true; // wait for the encoder report and a key frame
        if (!sink.open(path, venc, aenc, fragments)) {
            outcome.text = QStringLiteral("cannot create '%1'").arg(path);
            return false;
        }
        useFrameTimes = h->attr64 != 0;
    }
    // Every frame is scanned again for a key unit, including the one that opened the file.
    const bool key = isKeyAccessUnit(data, h->data_length, h265);
    const int ret = sink.video(data, h->data_length, timeOf(h), key);
    // NOT_READY is neither counted nor a failure, and it does not start the length count.
    if (ret == SKOREL_MP4_NOT_READY)
        return true;
    if (ret != SKOREL_MP4_OK)
        return !writeFailed(ret, path);
    if (startedMs < 0)
        startedMs = clock.elapsed();
    ++outcome.videoFrames;
    return true;
}

// A failed write ends the recording with the system's reason. True when ret is a failure.
bool Recording::writeFailed(int ret, const QString &path)
{
    // OK and NOT_READY are not failures and leave the outcome alone.
    if (ret == SKOREL_MP4_OK || ret == SKOREL_MP4_NOT_READY)
        return false;
    outcome.text = QStringLiteral("WriteFailed: writing '%1' failed: %2").arg(path, sink.failureText());
    return true;
}

bool Recording::onAudio(const _tag_wqp_frame_header *h, const QString &path)
{
    // Audio before the first stored picture is left out: both tracks start together.
    if (startedMs < 0 || !sink.hasAudio())
        return true;
    const int ret = sink.audio(reinterpret_cast<const uint8_t *>(h + 1), h->data_length, timeOf(h));
    if (ret == SKOREL_MP4_OK)
        ++outcome.audioFrames;
    return !writeFailed(ret, path);
}

} // namespace

bool isKeyAccessUnit(const uint8_t *data, size_t length, bool h265)
{
    // Scans for the three-byte start code 00 00 01 and reads the NAL unit header byte after each
    // one; i + 3 < length keeps that byte inside the buffer.
    for (size_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t b = data[i + 3];
        if (h265) {
            // H.265 keeps the unit type in bits 1-6: types 16-21 are random-access pictures, and
            // 32-34 are the parameter sets.
            const int type = (b >> 1) & 0x3F;
            if ((type >= 16 && type <= 21) || (type >= 32 && type <= 34))
                return true;
        } else {
            // H.264 keeps the type in the low five bits: 5 is an IDR slice, and 7 and 8 are the
            // sequence and picture parameter sets.
            const int type = b & 0x1F;
            if (type == 5 || type == 7 || type == 8)
                return true;
        }
        i += 2;
    }
    return false;
}

RecordOutcome recordStream(const DevicePtr &device, StreamChannel channel, int seconds, const QString &path,
                           bool fragments)
{
    // Initialised in field order: startedMs -1 (nothing written), frame times on, not H.265,
    // fragments as asked, and an empty outcome.
    Recording rec{device, channel, {}, {}, -1, true, false, fragments, {}};
    // Past a file size limit a write fails with EFBIG instead of the signal ending us.
    std::signal(SIGXFSZ, SIG_IGN);
    ZEPLStreamReader::Options options;
    options.connectWaitMs = kOpenTimeoutMs;
    options.readWaitMs = kReadWaitMs;
    ZEPLStreamReader reader(*device, channel, options);
    if (reader.open() != ZEPLStreamReader::Opened) {
        rec.outcome.text = QStringLiteral("OpenStreamFail");
        return rec.outcome;
    }
    const qint64 wantMs = static_cast<qint64>(seconds) * 1000;
    rec.clock.start();
    bool good = true;
    // With 10 seconds asked, the loop ends 10 s after the first written frame, or at the latest 20
    // s after the clock started; it also ends on a stop signal, a reader error or a write failure.
    while (good && rec.clock.elapsed() < wantMs + kGraceMs) {
        if (rec.startedMs >= 0 && rec.clock.elapsed() - rec.startedMs >= wantMs)
            break;
        if (stopSignal() != 0) {
            rec.outcome.aborted = true;
            break;
        }
        ZEPLStreamFrame frame;
        const ZEPLStreamReader::Result ret = reader.next(&frame);
        // NoFrame only loops back, so the time and the stop signal are checked again.
        if (ret == ZEPLStreamReader::NoFrame)
            continue;
        if (ret != ZEPLStreamReader::GotFrame)
            break; // the connection was lost or the ring failed: the stream has ended
        good = frame.audio ? rec.onAudio(frame.header, path) : rec.onVideo(frame.header, path);
    }
    // Decided before closing, so the time spent in reader.close() and in the final write cannot
    // make a short recording complete.
    const bool complete = rec.startedMs >= 0 && rec.clock.elapsed() - rec.startedMs >= wantMs;
    reader.close();
    // The index or the last fragment is written here: its failure fails the recording.
    if (rec.sink.close() != SKOREL_MP4_OK && good) {
        good = false;
        rec.writeFailed(SKOREL_MP4_FAILED, path);
    }
    RecordOutcome outcome = rec.outcome;
    // When good is false, the text set by the failure stays; an aborted or too-short recording is
    // not ok even when its file closed well.
    if (good && complete) {
        outcome.ok = true;
        outcome.text = QStringLiteral("Recorded %1 s: %2 video, %3 audio frames to %4")
                           .arg(seconds)
                           .arg(outcome.videoFrames)
                           .arg(outcome.audioFrames)
                           .arg(path);
    } else if (good && outcome.aborted) {
        outcome.text = QStringLiteral("Stopped (%1 video frames to %2)").arg(outcome.videoFrames).arg(path);
    } else if (good) {
        // A stream that ended early reports how many pictures were stored; with none stored, the
        // text is NoVideo.
        outcome.text = outcome.videoFrames > 0 ? QStringLiteral("StreamEnded (%1 video frames)").arg(outcome.videoFrames)
                                               : QStringLiteral("NoVideo");
    }
    return outcome;
}

bool prepareRecord(const CliOptions &options, RecordRequest *request, QString *error)
{
    if (!options.values.contains(QStringLiteral("--seconds")) || options.value("--out").isEmpty()) {
        *error = QStringLiteral("record needs --seconds N and --out FILE.mp4");
        return false;
    }
    if (!parseBoundedInt(QStringLiteral("--seconds"), options.value("--seconds"), 1, 3600, &request->seconds, error))
        return false;
    const QString stream = options.values.value(QStringLiteral("--stream"), QStringLiteral("main"));
    if (stream != QLatin1String("main") && stream != QLatin1String("sub")) {
        *error = QStringLiteral("--stream takes main or sub, not '%1'").arg(stream);
        return false;
    }
    request->channel = stream == QLatin1String("sub") ? SubStream : MainStream;
    request->path = options.value("--out");
    request->fragments = !options.flag("--no-fragments");
    // Only the output's directory is checked, for existing and being writable; the file itself is
    // created when the first usable key frame arrives.
    const QFileInfo dir(QFileInfo(request->path).absolutePath());
    if (!dir.isDir() || !dir.isWritable()) {
        *error = QStringLiteral("cannot write into '%1'").arg(dir.filePath());
        return false;
    }
    return true;
}

int runRecord(CliSession &session, const CliOptions &options, const RecordRequest &request)
{
    const QList<SearchRecord> targets = session.searchRound(true);
    // Zero targets fail the run like a missing camera, while more than one is a usage error,
    // because the command writes a single file.
    if (targets.size() != 1) {
        printErr(QStringLiteral("record needs exactly one camera, the targets selected %1").arg(targets.size()));
        return targets.isEmpty() ? cliexit::kFailed : cliexit::kUsage;
    }
    session.waitConnections(targets, kConnectWaitMs);
    const DevicePtr device = DeviceMap::find(serialOf(targets[0]));
    // This default outcome stands when the camera is not in the device map after the wait.
    RecordOutcome outcome{false, QStringLiteral("NotInDeviceMap"), 0, 0, false};
    if (device && !session.stopping())
        outcome = recordStream(device, request.channel, request.seconds, request.path, request.fragments);
    else if (session.stopping())
        outcome.text = QStringLiteral("Aborted");
    CmdOutcome::Kind kind = outcome.ok ? CmdOutcome::Ok : CmdOutcome::Failed;
    // A missing device outranks a stop, so it reports NotInDeviceMap even while stopping; a stop
    // before or during the recording reports Aborted.
    if (!device)
        kind = CmdOutcome::NotInDeviceMap;
    else if (outcome.aborted || session.stopping())
        kind = CmdOutcome::Aborted;
    OutcomeTable table;
    table.add({serialOf(targets[0]), addressOf(targets[0]), outcome.text, CmdOutcome::of(kind), QString(), QString()});
    table.print(options.format);
    // With one target, the exit status is 0 only when the recording was ok.
    return rowsStatus(outcome.ok, 1, table.rowCount());
}
