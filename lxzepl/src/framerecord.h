/*
 * framerecord.h - the record of one frame in a stream ring, its one home: a 56-byte header
 * (little-endian words), the frame's data, then 0 to 7 zero bytes so that data and padding
 * fill whole 8-byte units. The header's first 48 bytes are the _tag_wqp_frame_header that
 * readFrame hands out (zepl_params.h); the last 8 are zero.
 *
 * The live frame handlers build a header from the library's frame and encode it; readFrame
 * decodes it. Encoding and decoding are exact inverses on any host byte order.
 */
#pragma once

#include <cstdint>

#include "lxzepl/zepl_params.h"
#include "zepl_sdk.h"

namespace lxzepl {

// The header of one frame record in the ring: the frame header, then 8 zero bytes.
struct FrameRecord {
    static constexpr uint32_t kSize = 56;
    // The fifth word of every audio record; a video record's fifth word is a 16-bit attribute.
    static constexpr uint32_t kAudioWord = 0x10000;

    _tag_wqp_frame_header header;

    // The header of a video frame: attributes one to five, the sixth in word1.
    static FrameRecord video(const wqp_video_frame_s &frame);
    // The header of an audio frame: attributes 1 and 2, the sample width (16 for code 1,
    // 32 for code 2, 8 otherwise), then 1 and kAudioWord; word1 is 4.
    static FrameRecord audio(const wqp_audio_frame_s &frame);

    // Writes the 56 header bytes.
    void encode(uint8_t out[kSize]) const;
    // Reads 56 header bytes; false (header unchanged) when the frame marker is wrong.
    bool decode(const uint8_t in[kSize]);

    // Bytes that follow the header in the ring: data and padding.
    uint64_t bodyLength() const { return uint64_t(header.data_length) + header.padding; }
};

// Zero bytes that follow n data bytes up to the next multiple of 8 (0 to 7).
constexpr uint32_t paddingTo8(uint32_t n)
{
    return (8 - (n & 7)) & 7;
}

// True for the header of an audio frame, told apart from video by its fifth word.
inline bool isAudioFrame(const _tag_wqp_frame_header &header)
{
    return header.words[4] == FrameRecord::kAudioWord;
}

} // namespace lxzepl
