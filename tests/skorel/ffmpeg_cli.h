/*
 * ffmpeg_cli.h - test helpers around the ffmpeg command line (the outside reference the
 * codec tests compare against), a scratch folder and a capturing log sink.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "skorel_log.h"

// A folder under the system temp folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skorel-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs "ffmpeg <args>" quietly; true when it exited with 0.
inline bool run_ffmpeg(const std::string &args)
{
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args;
    return std::system(cmd.c_str()) == 0;
}

inline std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// Collects the library's log lines while it lives.
class LogCapture {
public:
    LogCapture() { skorel_log_set_sink(&LogCapture::sink, this); }
    ~LogCapture() { skorel_log_set_sink(nullptr, nullptr); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Lines containing text.
    int count(const std::string &text)
    {
        std::lock_guard<std::mutex> g(lock_);
        int n = 0;
        for (const auto &line : lines_)
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    static void sink(const char *line, size_t length, void *ctx)
    {
        auto *self = static_cast<LogCapture *>(ctx);
        std::lock_guard<std::mutex> g(self->lock_);
        self->lines_.emplace_back(line, length);
    }
    std::mutex lock_;
    std::vector<std::string> lines_;
};
