// Firmware, configuration and customisation file checks: header fields, file CRC, then the
// unscrambled image with its header rewritten as the camera expects it.
#include "filecheck.h"

#include <memory>
#include <new>
#include <utility>

#include <QFile>
#include <QtGlobal>

#include "crc32.h"
#include "fileimage.h"
#include "scramble.h"

namespace lxzepl {

namespace {

// The buffer holds the whole file, header included. Seeking back to 0 is needed because the header
// read left the position past the header. QFile::read may return fewer bytes than asked, hence the
// loop; 0 or -1 ends it as a failure. A size that cannot be allocated fails through bad_alloc
// instead of throwing out.
bool readWholeFile(QFile &file, qint64 size, std::vector<uint8_t> &bytes)
{
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!file.seek(0))
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(reinterpret_cast<char *>(bytes.data()) + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The steps after the header passed: file CRC, unscrambling, header rewrite, publication.
LXt_Error finishCheck(FileKind kind, std::vector<uint8_t> bytes)
{
    const FileLayout &layout = fileLayout(kind);
    uint8_t *header = bytes.data();
    const uint32_t stored = readLe32(header + import_header::kFileCrc);
    // The stored file CRC is checked against the bytes exactly as read, before unscrambling or any
    // header field is rewritten.
    if (crc32(kCrc32Preset, header + kFileCrcStart, bytes.size() - kFileCrcStart) != stored) {
        qCritical("%s crc check failed", layout.name);
        return LXt_Failed;
    }

    uint8_t *payload = header + layout.headerSize;
    const size_t payloadSize = bytes.size() - layout.headerSize;
    // Firmware and customisation flags were checked non-zero; configuration may be plain.
    if (readLe32(header + layout.scrambled) != 0) {
        scramblePayload(payload, payloadSize);
        writeLe32(header + layout.scrambled, 0);
    }
    // This CRC is taken over the payload after unscrambling and replaces the payload CRC field for
    // every kind; configuration and customisation files log the old value as crc-1 and the new one
    // as crc-2.
    const uint32_t plainCrc = crc32(kCrc32Preset, payload, payloadSize);
    if (kind != FileKind::Firmware) {
        qInfo("%s for %s", layout.name, fieldText(header + layout.model, layout.modelSize).c_str());
        qInfo("%s crc-1 0x%x", layout.name, readLe32(header + layout.payloadCrc));
        // The kind byte is set from the kind the check ran as, so a file checked as configuration
        // goes out marked as configuration.
        header[import_header::kFileKind] =
            kind == FileKind::Config ? kKindByteConfig : kKindByteCustom;
        qInfo("%s crc-2 0x%x", layout.name, plainCrc);
    }
    writeLe32(header + layout.payloadCrc, plainCrc);

    auto image = std::make_shared<FileImage>();
    image->kind = kind;
    image->bytes = std::move(bytes);
    publishFileImage(kind, std::move(image));
    return LXt_Success;
}

} // namespace

LXt_Error checkFile(FileKind kind, const QString &path)
{
    const FileLayout &layout = fileLayout(kind);
    publishFileImage(kind, nullptr);

    QFile file(path); // closed by its destructor on every path
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("open %s %s failed", layout.name, qUtf8Printable(path));
        return LXt_Failed;
    }
    // The header is read into its own buffer first, so a bad header is rejected before the whole
    // file is allocated and read; a file shorter than the header fails here.
    std::vector<uint8_t> header(layout.headerSize);
    const qint64 want = static_cast<qint64>(header.size());
    if (file.read(reinterpret_cast<char *>(header.data()), want) != want) {
        qCritical("read %s header failed", layout.name);
        return LXt_Failed;
    }
    // The header check requires this size to equal header size plus payload length, which also
    // bounds the allocation in readWholeFile.
    const qint64 size = file.size();
    if (!isHeaderValid(kind, header.data(), static_cast<uint64_t>(size))) {
        qCritical("file header is invalid\n");
        return LXt_Failed;
    }
    std::vector<uint8_t> bytes;
    if (!readWholeFile(file, size, bytes)) {
        qCritical("read %s data failed", layout.name);
        return LXt_Failed;
    }
    return finishCheck(kind, std::move(bytes));
}

LXt_Error checkFileBytes(FileKind kind, std::vector<uint8_t> bytes)
{
    const FileLayout &layout = fileLayout(kind);
    publishFileImage(kind, nullptr);
    // Short input gives the same log line as a short header read in checkFile.
    if (bytes.size() < layout.headerSize) {
        qCritical("read %s header failed", layout.name);
        return LXt_Failed;
    }
    if (!isHeaderValid(kind, bytes.data(), bytes.size())) {
        qCritical("file header is invalid\n");
        return LXt_Failed;
    }
    return finishCheck(kind, std::move(bytes));
}

LXt_Error checkFirmwareFile(const QString &path)
{
    return checkFile(FileKind::Firmware, path);
}

LXt_Error checkConfigFile(const QString &path)
{
    return checkFile(FileKind::Config, path);
}

LXt_Error checkCustomFile(const QString &path)
{
    return checkFile(FileKind::Custom, path);
}

} // namespace lxzepl
