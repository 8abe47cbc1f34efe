/*
 * camfile_options.h - command line of camfile, the writer of firmware, configuration and
 * customisation files for tests, the demo and benchmarks.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileformat.h"

namespace camfile {

// Faults camfile can build into a file on purpose, each caught by a different check step.
enum class Corruption {
    None,
    Magic,        // wrong magic
    Crc,          // file CRC non-zero but wrong
    CrcZero,      // file CRC 0
    DeviceType,   // NVR instead of IPC
    TextEmpty,    // firmware text at offset 12 empty
    ValueZero,    // value at offset 28 is 0
    ScrambleFlag, // flag 0 while the payload stays scrambled
    ModelEmpty,   // model text empty
    Partition,    // unknown firmware partition name
    LengthZero,   // payload length field 0
    Size,         // one byte more than header + payload length
    Payload,      // a payload byte changed after the CRC was computed
    ShortHeader,  // file cut inside the header
};

struct Options {
    lxzepl::FileKind kind = lxzepl::FileKind::Firmware;
    std::string model;
    std::string out;
    std::string payloadPath;    // empty: random payload
    size_t randomBytes = 1024;  // payload length when no payload file is given
    uint32_t seed = 1;          // random payloads are reproducible
    std::string partition = "appfs";
    std::string text = "camtally"; // firmware text field
    uint32_t value = 1;
    bool plain = false; // configuration payload stored unscrambled (flag 0)
    Corruption corruption = Corruption::None;
};

// Parses argv into options. On a usage fault returns false with a one-line reason in error.
bool parseOptions(int argc, char **argv, Options &options, std::string &error);

// The usage text printed with a usage fault.
const char *usageText();

} // namespace camfile
