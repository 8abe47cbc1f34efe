// The video and audio codecs a simulated camera can stream.
#pragma once

namespace camsim {

enum class VideoCodec { H264, H265 };
enum class AudioCodec { G711A, G711U };

} // namespace camsim
