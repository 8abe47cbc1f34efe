// Parsing of the "media" scenario objects.
#include "media_settings.h"

namespace camsim {

// Unknown keys are rejected first. Each value left out keeps the MediaSettings default, because
// the current field is passed as the fallback.
MediaSettings parse_media_settings(const cJSON* item, const std::string& where)
{
    const JsonFields f(item, where);
    f.allow_only({"video", "codec", "width", "height", "fps", "audio", "audio_codec"});
    MediaSettings m;
    m.video_path = f.text("video", "");
    const std::string codec = f.text("codec", "h264");
    if (codec == "h265")
        m.codec = VideoCodec::H265;
    else if (codec != "h264")
        f.fail("codec", "expected \"h264\" or \"h265\"");
    // The presence check runs before the integer reads, so the 640*360 default can only apply when
    // no video file is given.
    if (!m.video_path.empty() && (!f.has("width") || !f.has("height")))
        f.fail("video", "needs \"width\" and \"height\" as well");
    m.width = static_cast<int>(f.integer("width", m.width, 1, 65535));
    m.height = static_cast<int>(f.integer("height", m.height, 1, 65535));
    // A minimum of 1 fps keeps the division in frame_period non-zero.
    m.fps = static_cast<int>(f.integer("fps", m.fps, 1, 240));
    m.audio_path = f.text("audio", "");
    const std::string audio = f.text("audio_codec", "g711a");
    if (audio == "g711u")
        m.audio_codec = AudioCodec::G711U;
    else if (audio != "g711a")
        f.fail("audio_codec", "expected \"g711a\" or \"g711u\"");
    return m;
}

} // namespace camsim
