// Field checks of the firmware and import file headers.
#include "fileformat.h"

#include <cstring>

namespace lxzepl {

namespace {

// Field order: log name, header size, then the offsets of the scrambled flag, payload length,
// payload CRC and model, and the model field width.
const FileLayout kFirmwareLayout = {"firmware",
                                    firmware_header::kSize,
                                    firmware_header::kScrambled,
                                    firmware_header::kPayloadLength,
                                    firmware_header::kPayloadCrc,
                                    firmware_header::kModel,
                                    firmware_header::kModelSize};
const FileLayout kConfigLayout = {"config",
                                  import_header::kSize,
                                  import_header::kScrambled,
                                  import_header::kPayloadLength,
                                  import_header::kPayloadCrc,
                                  import_header::kModel,
                                  import_header::kModelSize};
// Customisation files use the configuration header layout and differ only in the name used in log
// lines.
FileLayout customLayout()
{
    FileLayout layout = kConfigLayout;
    layout.name = "custom";
    return layout;
}
const FileLayout kCustomLayout = customLayout();

// The terminator is compared too, so strlen(name) + 1 bytes of the field are read and the field
// must hold exactly a listed name followed by a zero byte.
bool isKnownPartition(const uint8_t *field)
{
    for (const char *name : kFirmwarePartitions) {
        // The terminator is part of the match, so "appfs2" or "app" never pass.
        if (std::memcmp(field, name, std::strlen(name) + 1) == 0)
            return true;
    }
    return false;
}

// Both headers keep these fields at the same offsets.
static_assert(firmware_header::kFileCrc == import_header::kFileCrc &&
                  firmware_header::kDeviceType == import_header::kDeviceType &&
                  firmware_header::kValue == import_header::kValue,
              "shared header fields moved");

// The checks both kinds apply, including the size rule.
bool commonFieldsValid(const FileLayout &layout, const uint8_t *h, uint32_t magic,
                       uint64_t fileSize)
{
    // The length is widened to 64 bits before the sum, so a length near 4 GiB cannot wrap header
    // size plus payload into a small value that matches.
    const uint32_t payloadLength = readLe32(h + layout.payloadLength);
    // Every test must hold, and the size test is exact: a payload length of 1000 needs a file of
    // exactly header size plus 1000 bytes, so both trailing and missing bytes fail.
    return readLe32(h + import_header::kMagic) == magic &&
           readLe32(h + import_header::kFileCrc) != 0 &&
           readLe32(h + import_header::kDeviceType) == kDeviceTypeIpc && h[layout.model] != 0 &&
           readLe32(h + import_header::kValue) != 0 && payloadLength != 0 &&
           fileSize == layout.headerSize + uint64_t(payloadLength);
}

} // namespace

const FileLayout &fileLayout(FileKind kind)
{
    // There is no default: any value outside the two cases that return here falls through to the
    // customisation layout.
    switch (kind) {
    case FileKind::Firmware:
        return kFirmwareLayout;
    case FileKind::Config:
        return kConfigLayout;
    case FileKind::Custom:
        break;
    }
    return kCustomLayout;
}

std::string fieldText(const uint8_t *field, size_t width)
{
    const auto *text = reinterpret_cast<const char *>(field);
    // strnlen stops at width, so a field with no terminator yields width characters and nothing
    // past the field is read.
    return std::string(text, strnlen(text, width));
}

bool isHeaderValid(FileKind kind, const uint8_t *header, uint64_t fileSize)
{
    const FileLayout &layout = fileLayout(kind);
    switch (kind) {
    // On top of the common checks, firmware needs a non-empty text field, a non-zero scrambled
    // flag and a known partition name.
    case FileKind::Firmware:
        return commonFieldsValid(layout, header, kFirmwareMagic, fileSize) &&
               header[firmware_header::kText] != 0 &&
               readLe32(header + firmware_header::kScrambled) != 0 &&
               isKnownPartition(header + firmware_header::kPartition);
    case FileKind::Config:
        // A configuration payload may be stored plain (flag 0).
        return commonFieldsValid(layout, header, kImportMagic, fileSize);
    // Customisation files use the import magic like configuration files, but must be scrambled.
    case FileKind::Custom:
        break;
    }
    return commonFieldsValid(layout, header, kImportMagic, fileSize) &&
           readLe32(header + import_header::kScrambled) != 0;
}

} // namespace lxzepl
