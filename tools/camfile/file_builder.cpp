// File assembly for camfile: fields are written in the order a checker reads them, and each
// fault is applied at the point where it would survive the later steps.
#include "file_builder.h"

#include <cstring>
#include <random>
#include <string>

#include "crc32.h"
#include "scramble.h"

namespace camfile {

namespace {

using lxzepl::FileKind;
using lxzepl::writeLe32;

void putText(uint8_t *field, size_t width, const std::string &text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

void writeFirmwareFields(const Options &o, uint8_t *h)
{
    namespace fw = lxzepl::firmware_header;
    writeLe32(h + fw::kMagic, lxzepl::kFirmwareMagic);
    putText(h + fw::kText, fw::kTextSize, o.corruption == Corruption::TextEmpty ? "" : o.text);
    putText(h + fw::kModel, fw::kModelSize, o.model);
    putText(h + fw::kPartition, fw::kPartitionSize,
            o.corruption == Corruption::Partition ? o.partition + "x" : o.partition);
}

void writeImportFields(const Options &o, uint8_t *h)
{
    namespace im = lxzepl::import_header;
    writeLe32(h + im::kMagic, lxzepl::kImportMagic);
    putText(h + im::kModel, im::kModelSize, o.model);
    // Files on disk carry the kind byte 0; the check sets it.
    h[im::kFileKind] = 0;
}

// Header fields other than the file CRC.
void writeHeader(const Options &o, uint8_t *h, const std::vector<uint8_t> &plain, bool scrambled)
{
    namespace im = lxzepl::import_header;
    const lxzepl::FileLayout &layout = lxzepl::fileLayout(o.kind);
    if (o.kind == FileKind::Firmware)
        writeFirmwareFields(o, h);
    else
        writeImportFields(o, h);
    writeLe32(h + im::kDeviceType, lxzepl::kDeviceTypeIpc);
    writeLe32(h + im::kValue, o.value);
    writeLe32(h + layout.scrambled, scrambled ? 1 : 0);
    writeLe32(h + layout.payloadLength, static_cast<uint32_t>(plain.size()));
    writeLe32(h + layout.payloadCrc,
              lxzepl::crc32(lxzepl::kCrc32Preset, plain.data(), plain.size()));
}

// Faults of header fields, applied before the file CRC so that only the field is wrong.
void corruptFields(const Options &o, std::vector<uint8_t> &file)
{
    namespace im = lxzepl::import_header;
    const lxzepl::FileLayout &layout = lxzepl::fileLayout(o.kind);
    uint8_t *h = file.data();
    switch (o.corruption) {
    case Corruption::Magic:
        h[im::kMagic + 3] ^= 0x20; // "HUFh" / "HCTh"
        break;
    case Corruption::DeviceType:
        writeLe32(h + im::kDeviceType, 0xA0000002u);
        break;
    case Corruption::ValueZero:
        writeLe32(h + im::kValue, 0);
        break;
    case Corruption::ScrambleFlag:
        writeLe32(h + layout.scrambled, 0);
        break;
    case Corruption::ModelEmpty:
        std::memset(h + layout.model, 0, layout.modelSize);
        break;
    case Corruption::LengthZero:
        writeLe32(h + layout.payloadLength, 0);
        break;
    case Corruption::Size:
        file.push_back(0);
        break;
    default:
        break;
    }
}

// Faults applied after the file CRC is in place.
void corruptAfterCrc(const Options &o, std::vector<uint8_t> &file)
{
    namespace im = lxzepl::import_header;
    const size_t headerSize = lxzepl::fileLayout(o.kind).headerSize;
    uint8_t *h = file.data();
    const uint32_t crc = lxzepl::readLe32(h + im::kFileCrc);
    switch (o.corruption) {
    case Corruption::Crc:
        writeLe32(h + im::kFileCrc, crc + 1 != 0 ? crc + 1 : 1);
        break;
    case Corruption::CrcZero:
        writeLe32(h + im::kFileCrc, 0);
        break;
    case Corruption::Payload:
        file[headerSize] ^= 0x01;
        break;
    case Corruption::ShortHeader:
        file.resize(headerSize / 2);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<uint8_t> buildFile(const Options &o, std::vector<uint8_t> payload)
{
    const size_t headerSize = lxzepl::fileLayout(o.kind).headerSize;
    const bool scrambled = !o.plain;
    std::vector<uint8_t> file(headerSize, 0);
    writeHeader(o, file.data(), payload, scrambled);
    if (scrambled)
        lxzepl::scramblePayload(payload.data(), payload.size());
    file.insert(file.end(), payload.begin(), payload.end());

    corruptFields(o, file);
    // file CRC: offset 8 to the end, over the payload as stored
    writeLe32(file.data() + lxzepl::import_header::kFileCrc,
              lxzepl::crc32(lxzepl::kCrc32Preset, file.data() + lxzepl::kFileCrcStart,
                            file.size() - lxzepl::kFileCrcStart));
    corruptAfterCrc(o, file);
    return file;
}

std::vector<uint8_t> randomPayload(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> payload(size);
    for (uint8_t &byte : payload)
        byte = static_cast<uint8_t>(generator() & 0xFFu);
    return payload;
}

} // namespace camfile
