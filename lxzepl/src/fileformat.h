/*
 * fileformat.h - header layouts of firmware (.rom), configuration (.config) and
 * customisation (.custom) files, and the validation of their fixed fields.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "byteorder.h" // readLe32, writeLe32: the header fields are little-endian

namespace lxzepl {

enum class FileKind { Firmware, Config, Custom };

// Firmware header (544 bytes, little-endian).
namespace firmware_header {
constexpr size_t kMagic = 0;
constexpr size_t kFileCrc = 4;
constexpr size_t kDeviceType = 8;
constexpr size_t kText = 12;
constexpr size_t kTextSize = 16;
constexpr size_t kValue = 28;
constexpr size_t kScrambled = 32;
constexpr size_t kModel = 36;
constexpr size_t kModelSize = 16;
constexpr size_t kPartition = 52;
constexpr size_t kPartitionSize = 8;
constexpr size_t kPayloadLength = 60;
constexpr size_t kPayloadCrc = 64;
constexpr size_t kSize = 544;
} // namespace firmware_header

// Header shared by configuration and customisation files (64 bytes, little-endian).
namespace import_header {
constexpr size_t kMagic = 0;
constexpr size_t kFileCrc = 4;
constexpr size_t kDeviceType = 8;
constexpr size_t kModel = 12;
constexpr size_t kModelSize = 16;
constexpr size_t kValue = 28;
constexpr size_t kScrambled = 32;
constexpr size_t kPayloadLength = 36;
constexpr size_t kPayloadCrc = 40;
constexpr size_t kFileKind = 44;
constexpr size_t kSize = 64;
} // namespace import_header

constexpr uint32_t kFirmwareMagic = 0x48465548u; // "HUFH"
constexpr uint32_t kImportMagic = 0x48544348u;   // "HCTH"
constexpr uint32_t kDeviceTypeIpc = 0xA0000001u;
// The file CRC at offset 4 covers everything from here to the end of the file.
constexpr size_t kFileCrcStart = 8;
// Kind byte the camera reads at offset 44 of an import header.
constexpr uint8_t kKindByteConfig = 1;
constexpr uint8_t kKindByteCustom = 0;

// Partition names a firmware file may target, compared with their terminator.
constexpr const char *kFirmwarePartitions[] = {"uboot", "kernel", "rootfs", "appfs", "flash"};

// Where the kind-dependent fields sit, and the word used for the kind in log lines.
struct FileLayout {
    const char *name; // "firmware", "config" or "custom"
    size_t headerSize;
    size_t scrambled;
    size_t payloadLength;
    size_t payloadCrc;
    size_t model;
    size_t modelSize;
};
const FileLayout &fileLayout(FileKind kind);

// Text of a zero-terminated field of at most width bytes (all of them when no terminator).
std::string fieldText(const uint8_t *field, size_t width);

// True when the header (fileLayout(kind).headerSize bytes) passes every field check for a
// file of fileSize bytes. The file CRC is only checked for being non-zero here.
bool isHeaderValid(FileKind kind, const uint8_t *header, uint64_t fileSize);

} // namespace lxzepl
