// Feeds arbitrary bytes to the firmware, configuration and customisation file checks, as
// read from disk and once more with a correct file CRC so that unscrambling and the header
// rewrite are reached; also reads the bytes as a camera's software version text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QtGlobal>

#include "crc32.h"
#include "filecheck.h"
#include "fileimage.h"
#include "transferrules.h"

namespace {

using lxzepl::FileKind;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// What a successful check promises the transfer code.
void verifyImage(FileKind kind, size_t fileSize)
{
    const auto image = lxzepl::currentFileImage(kind);
    if (!image || image->bytes.size() != fileSize || image->payloadSize() == 0)
        abort();
    const lxzepl::FileLayout &layout = lxzepl::fileLayout(kind);
    const uint8_t *h = image->header();
    if (lxzepl::readLe32(h + layout.scrambled) != 0 ||
        lxzepl::readLe32(h + layout.payloadCrc) !=
            lxzepl::crc32(lxzepl::kCrc32Preset, image->payload(), image->payloadSize()) ||
        lxzepl::readLe32(h + layout.payloadLength) != image->payloadSize())
        abort();
    if (kind != FileKind::Firmware &&
        h[lxzepl::import_header::kFileKind] != (kind == FileKind::Config ? 1 : 0))
        abort();
    const std::string model = image->model();
    if (model.empty() || !lxzepl::isFileModelMatched(kind, model.c_str()) ||
        lxzepl::isFileModelMatched(kind, (model + "x").c_str()))
        abort();
}

void checkAllKinds(const std::vector<uint8_t> &bytes)
{
    for (FileKind kind : {FileKind::Firmware, FileKind::Config, FileKind::Custom}) {
        if (lxzepl::checkFileBytes(kind, bytes) == LXt_Success)
            verifyImage(kind, bytes.size());
        else if (lxzepl::currentFileImage(kind))
            abort(); // a failed check must leave no image behind
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    checkAllKinds(bytes);
    if (size >= lxzepl::kFileCrcStart) {
        const uint32_t crc =
            lxzepl::crc32(lxzepl::kCrc32Preset, data + lxzepl::kFileCrcStart,
                          size - lxzepl::kFileCrcStart);
        lxzepl::writeLe32(bytes.data() + lxzepl::import_header::kFileCrc, crc);
        checkAllKinds(bytes);
    }
    if (size < 64) {
        const std::string version(reinterpret_cast<const char *>(data), size);
        const int chunk = lxzepl::transferChunkSize(version.c_str());
        if (chunk != lxzepl::kSmallTransferChunk && chunk != lxzepl::kLargeTransferChunk)
            abort();
        (void)lxzepl::upgradeFailureNeedsReboot(version.c_str());
    }
    return 0;
}
