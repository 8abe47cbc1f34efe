/*
 * recordcommand.h - records one camera's live stream (video and G.711 audio) into an MP4
 * file through lxzepl's stream reader and skorel's MP4 writer.
 */
#pragma once

#include <QString>

#include "devicemap.h"
#include "lxzepl/zepl_types.h"

struct RecordOutcome {
    bool ok = false;
    QString text;
    int videoFrames = 0;
    int audioFrames = 0;
    bool aborted = false; // a stop signal ended the recording early (the file stays valid)
};

// Opens the stream, switches media on, and writes frames from the first key frame with
// parameter sets for the given seconds (bounded: gives up 10 s after that; a stop signal
// ends it early) into a fragmented MP4 (a plain one when fragments is false). A failed
// write or close ends it with "WriteFailed: ..." and the system's reason. Blocking.
RecordOutcome recordStream(const DevicePtr &device, StreamChannel channel, int seconds, const QString &path,
                           bool fragments = true);

// True when an Annex B access unit starts a picture that can be decoded on its own (an
// H.264 IDR or parameter set, an H.265 IRAP or parameter set).
bool isKeyAccessUnit(const uint8_t *data, size_t length, bool h265);
