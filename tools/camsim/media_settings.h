// What a camera streams on its media channels, as the scenario gives it.
#pragma once

#include "json_fields.h"
#include "media_codecs.h"

#include <string>

namespace camsim {

struct MediaSettings {
    std::string video_path;   // Annex-B file; empty: the report only, no frames
    VideoCodec codec = VideoCodec::H264;
    int width = 640;
    int height = 360;
    int fps = 25;
    std::string audio_path;   // raw G.711 file; empty: no audio ("AudioEnable": 0)
    AudioCodec audio_codec = AudioCodec::G711A;
};

// {"video", "codec", "width", "height", "fps", "audio", "audio_codec"}, all
// optional; width and height are required with a video file, since camsim
// reports them instead of reading them from the stream.
MediaSettings parse_media_settings(const cJSON* item, const std::string& where);

} // namespace camsim
