// Byte layouts of the media a camera sends: frame headers and the encoder
// report text.
#pragma once

#include "media_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

constexpr size_t kFrameHeaderSize = 32;
constexpr uint32_t kAudioSampleRate = 8000;
// 40 ms of 8 kHz 8-bit G.711.
constexpr size_t kAudioFrameBytes = 320;
constexpr int64_t kAudioFrameMs = 40;

struct VideoFrameInfo {
    VideoCodec codec = VideoCodec::H264;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool key = false;
    uint32_t sequence = 0;
    uint64_t timestamp_ms = 0;
    uint32_t data_length = 0;
};
void append_video_frame_header(std::vector<uint8_t>& out, const VideoFrameInfo& f);

struct AudioFrameInfo {
    AudioCodec codec = AudioCodec::G711A;
    uint64_t timestamp_ms = 0;
    uint32_t data_length = 0;
};
void append_audio_frame_header(std::vector<uint8_t>& out, const AudioFrameInfo& f);

// The class 0x12 text describing what the channel streams.
std::string encoder_report_json(const MediaSettings& m);

} // namespace camsim
