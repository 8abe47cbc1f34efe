// camfile: writes firmware, configuration and customisation files that lxzepl's checks
// accept, or that fail one chosen check, for tests, the demo and benchmarks.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camfile_options.h"
#include "file_builder.h"

namespace {

// A file CRC of 0 and write failures exit with 1; bad arguments and unusable payload files exit
// with 2.
constexpr int kExitIo = 1;
constexpr int kExitUsage = 2;

bool readPayload(const std::string &path, std::vector<uint8_t> &payload, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open payload " + path;
        return false;
    }
    // Reads the whole file as raw bytes; in.bad() catches a failed read, while reaching end of
    // file is normal here.
    payload.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read payload " + path;
        return false;
    }
    // The payload length is stored as a 32-bit header field, so an empty payload or one above
    // 4294967295 bytes is refused.
    if (payload.empty() || payload.size() > 0xFFFFFFFFull) {
        error = "payload " + path + " must hold 1 to 4294967295 bytes";
        return false;
    }
    return true;
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so checking the stream after close also catches write errors
    // raised during the flush.
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char **argv)
{
    camfile::Options options;
    std::string error;
    if (!camfile::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "camfile: %s\n%s", error.c_str(), camfile::usageText());
        return kExitUsage;
    }
    std::vector<uint8_t> payload;
    if (options.payloadPath.empty()) {
        payload = camfile::randomPayload(options.randomBytes, options.seed);
    } else if (!readPayload(options.payloadPath, payload, error)) {
        std::fprintf(stderr, "camfile: %s\n", error.c_str());
        return kExitUsage;
    }
    const std::vector<uint8_t> file = camfile::buildFile(options, payload);
    // Only checked when no fault was asked for, since crc-zero and other faults may leave these
    // bytes zero on purpose.
    if (options.corruption == camfile::Corruption::None && file[4] == 0 && file[5] == 0 &&
        file[6] == 0 && file[7] == 0) {
        // A file CRC of 0 reads as "no CRC" and is refused; another seed or payload helps.
        std::fprintf(stderr, "camfile: the file CRC came out 0; choose another --seed\n");
        return kExitIo;
    }
    if (!writeFile(options.out, file)) {
        std::fprintf(stderr, "camfile: cannot write %s\n", options.out.c_str());
        return kExitIo;
    }
    std::printf("camfile: wrote %s (%zu bytes, payload %zu, model %s)\n", options.out.c_str(),
                file.size(), payload.size(), options.model.c_str());
    return 0;
}
