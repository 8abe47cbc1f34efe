/*
 * fileimage.h - the three process-wide checked file images (firmware, configuration,
 * customisation) that every device's upgrade or import sends.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fileformat.h"

namespace lxzepl {

// One checked file: the header as sent to the camera (scramble flag 0, payload CRC of the
// plain payload, kind byte for imports) followed by the plain payload. Never changes once
// published.
struct FileImage {
    FileKind kind = FileKind::Firmware;
    std::vector<uint8_t> bytes; // the whole file, rewritten as above

    size_t headerSize() const { return fileLayout(kind).headerSize; }
    const uint8_t *header() const { return bytes.data(); }
    const uint8_t *payload() const { return bytes.data() + headerSize(); }
    size_t payloadSize() const { return bytes.size() - headerSize(); }
    // Model text of the file (firmware offset 36, import offset 12).
    std::string model() const;
};

// The image of kind last checked successfully, or null when none is (a check of that kind
// failed or runs now). Transfers keep the snapshot for their whole run, so a later check
// never frees bytes still being sent.
std::shared_ptr<const FileImage> currentFileImage(FileKind kind);

// Replaces the image of kind (null clears it). Thread-safe.
void publishFileImage(FileKind kind, std::shared_ptr<const FileImage> image);

// True when a device with this second model text (may be null) may take the image of kind:
// an empty second model matches any file, otherwise it must equal the file's model exactly.
// With no checked image only an empty second model matches.
bool isFileModelMatched(FileKind kind, const char *secondModel);

} // namespace lxzepl
