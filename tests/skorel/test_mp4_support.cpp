// test_mp4_support.cpp: ffmpeg/ffprobe helpers for the MP4 writer tests.
#include "test_mp4_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace mp4test {

// mkdtemp fills in the XXXXXX of the writable template in place and creates the folder, so dir_
// gets the unique name. A failure throws, so no TempDir exists without a folder.
TempDir::TempDir()
{
    char tmpl[] = "/tmp/skorel_mp4_XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
}

TempDir::~TempDir()
{
    // The path is single-quoted for the shell, and rm's exit status is ignored.
    run("rm -rf '" + dir_ + "'");
}

int run(const std::string &cmd)
{
    return std::system(cmd.c_str());
}

std::string capture(const std::string &cmd)
{
    std::string out;
    // Only standard output comes through the pipe, so callers that want standard error redirect it
    // in the command, as decode_errors does. A failed popen gives an empty string, the same as a
    // command that prints nothing, and pclose's status is dropped.
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector, because the stream iterator is at its
    // end at once.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<Frame> make_video(const TempDir &dir, bool hevc, int frames, int gop,
                              const std::string &size, const std::string &extra)
{
    std::string out = dir.path(hevc ? "video.h265" : "video.h264");
    std::ostringstream cmd;
    cmd << "ffmpeg -v error -y -f lavfi -i testsrc=size=" << size << ":rate=25 -frames:v " << frames
        << " -pix_fmt yuv420p ";
    // Equal keyint and min-keyint with scene cuts off put a key frame at every gop-th frame:
    // frames=10 and gop=4 give keys at frames 0, 4 and 8.
    if (hevc)
        cmd << "-c:v libx265 -x265-params bframes=0:keyint=" << gop << ":min-keyint=" << gop
            << ":scenecut=0:log-level=error -f hevc ";
    else
        cmd << "-c:v libx264 -bf 0 -g " << gop << " -keyint_min " << gop << " -sc_threshold 0 -f h264 ";
    cmd << extra << " '" << out << "'";
    if (run(cmd.str()) != 0)
        return {};
    return split_access_units(read_file(out), hevc);
}

namespace {

struct Unit {
    size_t begin, end; // payload, after the start code
};

// A 4-byte start code is matched at its last three bytes, and the loop below trims its leading
// zero from the end of the unit before it. Bytes 00 00 01 67 AA 00 00 00 01 68 give units [3,5)
// and [9,10). Bytes before the first start code are dropped, and the last unit keeps any trailing
// zeros.
std::vector<Unit> find_units(const std::vector<uint8_t> &s)
{
    std::vector<Unit> units;
    size_t i = 0, start = SIZE_MAX;
    while (i + 3 <= s.size()) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            if (start != SIZE_MAX) {
                size_t end = i;
                while (end > start && s[end - 1] == 0)
                    --end;
                units.push_back({start, end});
            }
            start = i + 3;
            i += 3;
        } else {
            ++i;
        }
    }
    if (start != SIZE_MAX)
        units.push_back({start, s.size()});
    return units;
}

// Whether unit `u` begins a new access unit, and whether it is an IRAP/IDR slice.
void classify(const std::vector<uint8_t> &s, const Unit &u, bool hevc, bool after_vcl,
              bool *starts, bool *key)
{
    // H.264 keeps nal_unit_type in the low 5 bits of its one-byte header, and H.265 keeps it in
    // bits 1 to 6 of the first of two header bytes. So 0x65 gives H.264 type 5, and 0x26 gives
    // H.265 type 19.
    unsigned type = hevc ? (s[u.begin] >> 1) & 0x3F : s[u.begin] & 0x1F;
    bool vcl = hevc ? type < 32 : (type >= 1 && type <= 5);
    // first_slice_segment_in_pic_flag / first_mb_in_slice == 0 (ue '1')
    size_t first = u.begin + (hevc ? 2 : 1);
    // A unit that ends at its header has no byte to test here and is never taken as a first slice.
    bool first_slice = first < u.end && (s[first] & 0x80);
    *starts = vcl ? first_slice : after_vcl;
    *key = hevc ? (type >= 16 && type <= 21) : type == 5;
}

} // namespace

std::vector<Frame> split_access_units(const std::vector<uint8_t> &s, bool hevc)
{
    std::vector<Frame> frames;
    bool after_vcl = false;
    for (const Unit &u : find_units(s)) {
        // Two start codes in a row leave an empty unit, which is skipped because classify reads
        // its first byte.
        if (u.end <= u.begin)
            continue;
        bool starts = false, key = false;
        classify(s, u, hevc, after_vcl, &starts, &key);
        // A new Frame opens at the first unit and otherwise only once a VCL unit has been seen, so
        // parameter sets travel with the slice after them. SPS, PPS, IDR slice, P slice gives two
        // frames, and the first holds three units.
        if (frames.empty() || starts) {
            if (frames.empty() || after_vcl)
                frames.push_back(Frame{{}, false});
            after_vcl = false;
        }
        unsigned type = hevc ? (s[u.begin] >> 1) & 0x3F : s[u.begin] & 0x1F;
        after_vcl = after_vcl || (hevc ? type < 32 : (type >= 1 && type <= 5));
        Frame &f = frames.back();
        f.key = f.key || key;
        const uint8_t code[4] = {0, 0, 0, 1};
        f.bytes.insert(f.bytes.end(), code, code + 4);
        f.bytes.insert(f.bytes.end(), s.begin() + u.begin, s.begin() + u.end);
    }
    return frames;
}

std::vector<uint8_t> make_g711(const TempDir &dir, const std::string &format, int seconds)
{
    std::string out = dir.path("audio." + format);
    std::ostringstream cmd;
    // Raw G.711 uses one byte per sample, so 8 kHz mono gives 8000 bytes per second: seconds=3
    // gives 24000 bytes.
    cmd << "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t " << seconds
        << " -ac 1 -f " << format << " '" << out << "'";
    if (run(cmd.str()) != 0)
        return {};
    return read_file(out);
}

std::map<std::string, std::string> probe(const std::string &file)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(
        capture("ffprobe -v error -show_streams -show_format -of flat '" + file + "'"));
    std::string line;
    while (std::getline(in, line)) {
        // Flat output is one key=value per line. The split is at the first '=', and a key seen
        // twice keeps its last value.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr(1, value.size() - 2);
        fields[line.substr(0, eq)] = value;
    }
    return fields;
}

std::string decode_errors(const std::string &file)
{
    // -f null discards the pictures, 2>&1 sends the error-level log into the pipe, and -nostdin
    // keeps ffmpeg off the test's input. An empty result means nothing was logged.
    return capture("ffmpeg -nostdin -v error -i '" + file + "' -f null - 2>&1");
}

uint64_t packet_bytes(const std::string &file, int index)
{
    std::istringstream in(capture("ffprobe -v error -select_streams " + std::to_string(index) +
                                  " -show_entries packet=size -of csv=p=0 '" + file + "'"));
    uint64_t total = 0, size = 0;
    // csv=p=0 prints one bare number per line. Reading stops at the first token that is not a
    // number, and empty output gives 0.
    while (in >> size)
        total += size;
    return total;
}

std::vector<double> packet_times(const std::string &file, int index)
{
    std::istringstream in(capture("ffprobe -v error -select_streams " + std::to_string(index) +
                                  " -show_entries packet=pts_time -of csv=p=0 '" + file + "'"));
    std::vector<double> times;
    double t = 0;
    while (in >> t)
        times.push_back(t);
    return times;
}

std::vector<std::string> frame_md5s(const std::string &input)
{
    std::istringstream in(capture("ffmpeg -nostdin -v error -i '" + input +
                                  "' -map 0:v -f framemd5 - 2>/dev/null"));
    std::vector<std::string> sums;
    std::string line;
    while (std::getline(in, line)) {
        // Lines starting with '#' are the framemd5 header. Every other line keeps only the text
        // after its last comma, which is the hash.
        if (line.empty() || line[0] == '#')
            continue;
        size_t comma = line.rfind(',');
        if (comma != std::string::npos)
            sums.push_back(line.substr(comma + 1));
    }
    return sums;
}

std::vector<uint8_t> short_start_codes(const std::vector<uint8_t> &f)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < f.size(); ++i) {
        // Only the first zero of each 00 00 00 01 is skipped, so a run such as 00 00 00 00 01
        // comes out as 00 00 00 01.
        if (i + 3 < f.size() && f[i] == 0 && f[i + 1] == 0 && f[i + 2] == 0 && f[i + 3] == 1)
            continue; // drop the first zero of 00 00 00 01
        out.push_back(f[i]);
    }
    return out;
}

std::vector<uint8_t> drop_units(const std::vector<uint8_t> &f, bool hevc,
                                const std::vector<unsigned> &types)
{
    std::vector<uint8_t> out;
    // Each kept unit comes out with a 4-byte start code, and types are read as in classify. For
    // H.264, types {7, 8} remove SPS and PPS.
    for (const Unit &u : find_units(f)) {
        if (u.end <= u.begin)
            continue;
        unsigned type = hevc ? (f[u.begin] >> 1) & 0x3F : f[u.begin] & 0x1F;
        bool drop = false;
        for (unsigned t : types)
            drop = drop || t == type;
        if (drop)
            continue;
        const uint8_t code[4] = {0, 0, 0, 1};
        out.insert(out.end(), code, code + 4);
        out.insert(out.end(), f.begin() + u.begin, f.begin() + u.end);
    }
    return out;
}

} // namespace mp4test
