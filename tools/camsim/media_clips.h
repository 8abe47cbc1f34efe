// Media files loaded once and shared by every camera and connection that
// streams them.
#pragma once

#include "annexb.h"
#include "media_settings.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace camsim {

struct VideoClip {
    std::vector<uint8_t> bytes;
    std::vector<AccessUnit> units; // never empty
};

struct AudioClip {
    std::vector<uint8_t> bytes; // never empty
};

// What one media channel of one camera streams.
struct MediaSource {
    MediaSettings settings;
    std::shared_ptr<const VideoClip> video; // null: no video file
    std::shared_ptr<const AudioClip> audio; // null: no audio file
};

class MediaLibrary {
public:
    // Loads the files named by `settings` (each path once per process).
    // False with error() set when a file is unreadable or holds no media.
    bool load(const MediaSettings& settings, MediaSource& out);
    const std::string& error() const { return error_; }

private:
    std::shared_ptr<const VideoClip> video(const std::string& path, VideoCodec codec);
    std::shared_ptr<const AudioClip> audio(const std::string& path);

    std::map<std::pair<std::string, VideoCodec>, std::shared_ptr<const VideoClip>> videos_;
    std::map<std::string, std::shared_ptr<const AudioClip>> audios_;
    std::string error_;
};

} // namespace camsim
