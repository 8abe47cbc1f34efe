// fuzz_mp4_writer.cpp: a recording fed arbitrary frames. The input is a codec byte (bit 3:
// a fragmented file) and then
// records of kind (bit 0 audio, bit 1 key), 16-bit length, 16-bit time step and bytes.
// The file goes to /tmp and is removed after each run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "skorel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string path = "/tmp/fuzz_mp4_writer_" + std::to_string(getpid()) + ".mp4";
    skorel_mp4_video_param_t vp = {(data[0] & 1) ? SKOREL_MP4_VIDEO_H265 : SKOREL_MP4_VIDEO_H264,
                                   640, 360};
    skorel_mp4_audio_param_t ap = {(data[0] & 2) ? SKOREL_MP4_AUDIO_ULAW : SKOREL_MP4_AUDIO_ALAW,
                                   (data[0] & 4) ? 96000 : 8000, 16, 1};
    skorel_mp4_writer_t *w = skorel_create_mp4_file_ex(path.c_str(), &vp, &ap,
                                                       (data[0] & 8) ? SKOREL_MP4_FRAGMENTED : 0u);
    if (!w)
        return 0;
    size_t pos = 1;
    int64_t time = 0;
    while (pos + 5 <= size) {
        uint8_t kind = data[pos];
        size_t len = (size_t{data[pos + 1]} << 8) | data[pos + 2];
        // Signed steps let time stamps go backwards too.
        time += static_cast<int16_t>((data[pos + 3] << 8) | data[pos + 4]);
        pos += 5;
        if (len > size - pos)
            len = size - pos;
        if (kind & 1)
            skorel_write_mp4_audio(w, data + pos, static_cast<uint32_t>(len), time);
        else
            skorel_write_mp4_video(w, data + pos, static_cast<uint32_t>(len), time, kind & 2);
        pos += len;
    }
    skorel_close_mp4_file(w);
    std::remove(path.c_str());
    return 0;
}
