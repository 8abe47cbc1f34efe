// Media frame headers and the encoder report.
#include "media_frames.h"

#include "byte_io.h"

#include <cstdio>

namespace camsim {

namespace {

// These are the codec numbers written into the frame headers' codec field.
constexpr uint16_t kCodecH264 = 1;
constexpr uint16_t kCodecH265 = 2;
constexpr uint32_t kCodecALaw = 33;
constexpr uint32_t kCodecMuLaw = 34;
constexpr uint32_t kSampleWidthCode = 16;
constexpr uint32_t kAudioChannels = 1;

} // namespace

// The layout is a u32, six u16, two u32 and a u64: 4 + 12 + 8 + 8 = 32 bytes, which is
// kFrameHeaderSize.
void append_video_frame_header(std::vector<uint8_t>& out, const VideoFrameInfo& f)
{
    ByteWriter w(out);
    w.u32(kFrameHeaderSize);
    w.u16(f.codec == VideoCodec::H265 ? kCodecH265 : kCodecH264);
    w.u16(static_cast<uint16_t>(f.width));
    w.u16(static_cast<uint16_t>(f.height));
    w.u16(static_cast<uint16_t>(f.fps));
    w.u16(f.key ? 1 : 0);
    // Only the low 16 bits go here, so the frame number wraps to 0 after 65535 while the u32
    // sequence below keeps counting.
    w.u16(static_cast<uint16_t>(f.sequence & 0xFFFF)); // frame number
    w.u32(f.data_length);
    w.u32(f.sequence);
    w.u64(f.timestamp_ms);
}

// Six u32 and one u64 make 24 + 8 = 32 bytes, the same header size as video.
void append_audio_frame_header(std::vector<uint8_t>& out, const AudioFrameInfo& f)
{
    ByteWriter w(out);
    w.u32(kFrameHeaderSize);
    w.u32(f.codec == AudioCodec::G711U ? kCodecMuLaw : kCodecALaw);
    w.u32(kAudioSampleRate);
    w.u32(kSampleWidthCode);
    w.u32(f.data_length);
    w.u32(kAudioChannels);
    w.u64(f.timestamp_ms);
}

// The video snprintf leaves the outer object open on purpose, and one of the two endings closes
// it. The defaults give
// {"Video":{"Encoder":"H.264","Resolution":"640*360","FramerateNum":25,"FramerateDen":1},"AudioEnable":0}.
std::string encoder_report_json(const MediaSettings& m)
{
    char video[192];
    std::snprintf(video, sizeof video,
                  "{\"Video\":{\"Encoder\":\"%s\",\"Resolution\":\"%d*%d\","
                  "\"FramerateNum\":%d,\"FramerateDen\":1}",
                  m.codec == VideoCodec::H265 ? "H.265" : "H.264", m.width, m.height, m.fps);
    std::string text = video;
    if (m.audio_path.empty())
        return text + ",\"AudioEnable\":0}";
    char audio[160];
    std::snprintf(audio, sizeof audio,
                  ",\"AudioEnable\":1,\"Audio\":{\"Encoder\":\"%s\",\"SampleRate\":%u,"
                  "\"BitWidth\":16,\"ChannelNum\":%u}}",
                  m.audio_codec == AudioCodec::G711U ? "G711U" : "G711A", kAudioSampleRate,
                  kAudioChannels);
    return text + audio;
}

} // namespace camsim
