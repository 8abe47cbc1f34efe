/*
 * ZEPLStreamReader.h - reads one live stream of a ZEPLDevice: opens the stream connection,
 * waits (bounded) for its login, switches media on and asks for a key frame, then hands out
 * whole frames, video and audio told apart, until it is stopped, its connection is lost or
 * nothing comes for too long. Qt Core only.
 *
 * Threads: one thread reads (open, next or run, close: a preview's decoding thread, a
 * recorder); stop() and stopRequested() may be called from any thread while the reader
 * lives, and end the reader's current wait at once. The device must outlive the reader.
 * Only one reader per stream channel of a device at a time: the stream has one ring.
 *
 * Typical preview thread:
 *     ZEPLStreamReader reader(*device, MainStream);
 *     if (reader.open() == ZEPLStreamReader::Opened)
 *         result = reader.run([&](const ZEPLStreamFrame &f) { decode(f); return true; });
 *     // from the GUI thread: reader.stop();
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lxzepl/lxzepl_global.h"
#include "lxzepl/zepl_params.h"
#include "lxzepl/zepl_types.h"

class ZEPLDevice;

// One frame as the reader hands it out. Its pointers point into the reader's buffer: valid
// until the reader's next next() (in run(): until the frame function returns), close() or
// destruction. A decoder that keeps the bytes longer copies them.
struct ZEPLStreamFrame {
    bool audio = false;                            // an audio frame; otherwise a video frame
    const _tag_wqp_frame_header *header = nullptr; // the frame's header (zepl_params.h)
    const uint8_t *data = nullptr;                 // the frame's bytes, right after the header
    uint32_t length = 0;                           // header->data_length
    uint64_t time = 0;                             // the frame's time stamp (its 64-bit attribute); 0 when none
};

class LXZEPL_EXPORT ZEPLStreamReader {
public:
    enum Result {
        GotFrame,       // next(): the frame was filled in
        NoFrame,        // next(): none within the wait (or one too large, skipped); still connected
        Opened,         // open(): logged in, media on, key frame asked for
        Stopped,        // stop() was called, or run()'s frame function returned false
        OpenFailed,     // open(): the library refused the stream, or media could not be switched on
        ConnectTimeout, // open(): the stream did not log in within Options::connectWaitMs
        ConnectionLost, // the stream's connection is no longer ChannelConnected (camera gone or
                        // hung up, stream closed); frames already received were handed out first
        Silent,         // run(): no frame for Options::silenceMs while the connection stayed up
        ReadFailed      // the stream's ring is unusable or its data corrupted
    };

    struct Options {
        bool video = true;
        bool audio = true;
        // open(): openStream's time-out, and the longest wait for the stream's login.
        int connectWaitMs = 5000;
        // The longest single wait for a frame in next(frame) and run(); the connection is
        // checked after every wait that brought none.
        int readWaitMs = 500;
        // run(): ends with Silent after this long without a frame; 0 or less never.
        int silenceMs = 10000;
        // The largest frame (data and padding) taken; larger ones are skipped with a warning.
        // 0: as large as the channel's ring allows (2 MiB main, 512 KiB sub).
        size_t frameRoom = 0;
    };

    ZEPLStreamReader(ZEPLDevice &device, StreamChannel channel);
    ZEPLStreamReader(ZEPLDevice &device, StreamChannel channel, const Options &options);
    ~ZEPLStreamReader(); // close()
    ZEPLStreamReader(const ZEPLStreamReader &) = delete;
    ZEPLStreamReader &operator=(const ZEPLStreamReader &) = delete;

    // Opens the stream (a live stream on the same channel is closed first), waits up to
    // connectWaitMs for ChannelConnected, switches the chosen media on and asks for a key
    // frame (over the command connection, when there is one). Opened, or Stopped,
    // OpenFailed or ConnectTimeout with the stream closed again. Blocks the calling thread
    // for at most connectWaitMs (less when stopped).
    Result open();
    // Takes the next frame, waiting up to wait_ms (readWaitMs without one): GotFrame,
    // NoFrame, Stopped, ConnectionLost, ReadFailed; OpenFailed when the reader is not open.
    Result next(ZEPLStreamFrame *frame);
    Result next(ZEPLStreamFrame *frame, int wait_ms);
    // Hands every frame to on_frame, on the calling thread, until on_frame returns false or
    // the reader ends: Stopped, ConnectionLost, Silent, ReadFailed (OpenFailed when not open).
    Result run(const std::function<bool(const ZEPLStreamFrame &)> &on_frame);
    // Asks the reader to end: open(), next() and run() return Stopped at once, and every later
    // call too. Any thread; does not close the stream (the reading thread does, or the
    // destructor).
    void stop();
    bool stopRequested() const;
    // Closes the stream connection this reader opened; nothing when it opened none.
    // Reading thread.
    void close();

    // The result's name ("GotFrame", "Stopped", ...), for log lines.
    static const char *resultName(Result result);

private:
    class Private;
    Private *d_;
};
