/*
 * framerecord.cpp - building, encoding and decoding the header of a stream-ring frame record.
 */
#include "framerecord.h"

#include <cstddef>
#include <cstring>

#include "byteorder.h"

namespace lxzepl {

namespace {

// Byte offsets of the header words (the layout of _tag_wqp_frame_header).
constexpr int kMarker = 0;
constexpr int kWord1 = 4;
constexpr int kDataLength = 8;
// The five 32-bit words fill bytes 12 to 31, so the 64-bit attribute starts on the 8-byte boundary
// at 32.
constexpr int kWords = 12; // five words
constexpr int kAttr64 = 32;
constexpr int kPadding = 40;
constexpr int kReserved = 44;
constexpr int kZero = 48; // 8 bytes, to the end of the record header

// Starts from a value-initialised record, so word1, words and reserved stay zero unless the caller
// sets them; padding follows from the length, e.g. length 13 gives padding 3, so data and padding
// fill 16 bytes.
FrameRecord blank(uint32_t length, uint64_t attr64)
{
    FrameRecord r{};
    r.header.marker = ZEPL_FRAME_MARKER;
    r.header.data_length = length;
    r.header.attr64 = attr64;
    r.header.padding = paddingTo8(length);
    return r;
}

} // namespace

// Ties kSize to the struct: a frame header longer than 48 bytes would no longer leave exactly 8
// zero bytes at the end of the record.
static_assert(FrameRecord::kSize == sizeof(_tag_wqp_frame_header) + 8, "the record header is 56 bytes");
// encode and decode address bytes by these constants instead of copying the struct, so this check
// keeps them in step with the header type that readFrame hands out.
static_assert(offsetof(_tag_wqp_frame_header, word1) == kWord1 &&
                  offsetof(_tag_wqp_frame_header, data_length) == kDataLength &&
                  offsetof(_tag_wqp_frame_header, words) == kWords &&
                  offsetof(_tag_wqp_frame_header, attr64) == kAttr64 &&
                  offsetof(_tag_wqp_frame_header, padding) == kPadding &&
                  offsetof(_tag_wqp_frame_header, reserved) == kReserved,
              "frame record offsets");

// The sixth attribute goes to word1 and the first five to words[0] to words[4], each widened to 32
// bits.
FrameRecord FrameRecord::video(const wqp_video_frame_s &frame)
{
    FrameRecord r = blank(frame.length, frame.attr64);
    r.header.word1 = uint32_t(frame.attr16[5]);
    for (int i = 0; i < 5; ++i)
        r.header.words[i] = uint32_t(frame.attr16[i]);
    return r;
}

FrameRecord FrameRecord::audio(const wqp_audio_frame_s &frame)
{
    FrameRecord r = blank(frame.length, frame.attr64);
    r.header.word1 = 4;
    r.header.words[0] = frame.attr1;
    r.header.words[1] = frame.attr2;
    // attr3 of 1 gives 16, 2 gives 32, and any other code, 0 included, gives 8.
    r.header.words[2] = frame.attr3 == 1 ? 16 : frame.attr3 == 2 ? 32 : 8;
    r.header.words[3] = 1;
    // isAudioFrame tests this fixed fifth word to tell audio records from video ones.
    r.header.words[4] = kAudioWord;
    return r;
}

// Explicit little-endian stores at fixed offsets make the bytes the same on any host; the memset
// clears bytes 48 to 55.
void FrameRecord::encode(uint8_t out[kSize]) const
{
    writeLe32(out + kMarker, header.marker);
    writeLe32(out + kWord1, header.word1);
    writeLe32(out + kDataLength, header.data_length);
    for (int i = 0; i < 5; ++i)
        writeLe32(out + kWords + 4 * i, header.words[i]);
    writeLe64(out + kAttr64, header.attr64);
    writeLe32(out + kPadding, header.padding);
    writeLe32(out + kReserved, header.reserved);
    memset(out + kZero, 0, kSize - kZero);
}

// The marker is checked before any field is written, so a rejected header leaves this record as it
// was; padding is taken as stored, not recomputed, so bodyLength follows what the writer put in
// the ring.
bool FrameRecord::decode(const uint8_t in[kSize])
{
    if (readLe32(in + kMarker) != ZEPL_FRAME_MARKER)
        return false;
    header.marker = ZEPL_FRAME_MARKER;
    header.word1 = readLe32(in + kWord1);
    header.data_length = readLe32(in + kDataLength);
    for (int i = 0; i < 5; ++i)
        header.words[i] = readLe32(in + kWords + 4 * i);
    header.attr64 = readLe64(in + kAttr64);
    header.padding = readLe32(in + kPadding);
    header.reserved = readLe32(in + kReserved);
    return true;
}

} // namespace lxzepl
