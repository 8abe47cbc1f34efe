// Loading of video and audio files at start-up, so a missing file stops
// camsim before the test starts instead of silencing a stream later.
#include "media_clips.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace camsim {

namespace {

// Reads the whole file into `out`. errno is read right after the failed open so the message names
// that failure. An empty file is a success with empty `out`.
bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

} // namespace

// The settings are copied first, then video is loaded before audio. On failure `out` may already
// hold the video clip. error() holds the message the helper set.
bool MediaLibrary::load(const MediaSettings& settings, MediaSource& out)
{
    out.settings = settings;
    if (!settings.video_path.empty()) {
        out.video = video(settings.video_path, settings.codec);
        if (!out.video)
            return false;
    }
    if (!settings.audio_path.empty()) {
        out.audio = audio(settings.audio_path);
        if (!out.audio)
            return false;
    }
    return true;
}

// The cache key includes the codec because access units are split per codec. The same file under
// the other codec is read and split again.
std::shared_ptr<const VideoClip> MediaLibrary::video(const std::string& path, VideoCodec codec)
{
    const auto key = std::make_pair(path, codec);
    if (const auto it = videos_.find(key); it != videos_.end())
        return it->second;
    auto clip = std::make_shared<VideoClip>();
    if (!read_file(path, clip->bytes, error_))
        return nullptr;
    clip->units = split_access_units(clip->bytes.data(), clip->bytes.size(), codec);
    if (clip->units.empty()) {
        error_ = path + " holds no Annex-B access unit";
        return nullptr;
    }
    // Only clips that loaded are cached, so a failed path is tried again on a later call.
    videos_[key] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> MediaLibrary::audio(const std::string& path)
{
    if (const auto it = audios_.find(path); it != audios_.end())
        return it->second;
    auto clip = std::make_shared<AudioClip>();
    if (!read_file(path, clip->bytes, error_))
        return nullptr;
    // The audio sender wraps its offset modulo the clip size, so a clip needs at least one byte.
    if (clip->bytes.empty()) {
        error_ = path + " is empty";
        return nullptr;
    }
    audios_[path] = clip;
    return clip;
}

} // namespace camsim
