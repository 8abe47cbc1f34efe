// test_mp4_support.h: media made at test time with the ffmpeg command line, split into
// the frames a camera delivers, and ffprobe's view of a written file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mp4test {

// A temporary folder removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
};

// One access unit as an Annex B stream with 4-byte start codes, and its key flag.
struct Frame {
    std::vector<uint8_t> bytes;
    bool key;
};

// Runs a shell command; returns its exit status (-1 when it could not run).
int run(const std::string &cmd);
// Runs a shell command and returns its standard output.
std::string capture(const std::string &cmd);
std::vector<uint8_t> read_file(const std::string &path);

// Encodes `frames` frames of 320x240 test picture at 25 fps without B-frames with
// libx264 (hevc=false) or libx265, a key frame every `gop` frames, and splits the
// stream into access units.
std::vector<Frame> make_video(const TempDir &dir, bool hevc, int frames, int gop,
                              const std::string &size = "320x240", const std::string &extra = "");
std::vector<Frame> split_access_units(const std::vector<uint8_t> &stream, bool hevc);
// `seconds` of an 8 kHz sine coded as G.711 (format "alaw" or "mulaw").
std::vector<uint8_t> make_g711(const TempDir &dir, const std::string &format, int seconds);

// ffprobe -show_streams -show_format in its flat form: "streams.stream.0.codec_name" -> "h264".
std::map<std::string, std::string> probe(const std::string &file);
// Standard error of decoding the whole file with the ffmpeg command line.
std::string decode_errors(const std::string &file);
// Sum of the packet sizes ffprobe reads for stream `index`.
uint64_t packet_bytes(const std::string &file, int index);
// Presentation times (seconds) of the packets of stream `index`, in file order.
std::vector<double> packet_times(const std::string &file, int index);
// One line per decoded video frame: "<md5 of the picture>", decoding `input` (any format
// ffmpeg reads) with the ffmpeg command line.
std::vector<std::string> frame_md5s(const std::string &input);
// Rewrites every 4-byte start code of a frame as a 3-byte one.
std::vector<uint8_t> short_start_codes(const std::vector<uint8_t> &frame);
// The frame without the NAL units of the given types (H.264 or H.265 numbering).
std::vector<uint8_t> drop_units(const std::vector<uint8_t> &frame, bool hevc,
                                const std::vector<unsigned> &types);

} // namespace mp4test
