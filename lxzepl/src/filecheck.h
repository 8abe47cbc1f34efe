/*
 * filecheck.h - checks of firmware, configuration and customisation files; a passing file
 * becomes its kind's process-wide image (fileimage.h).
 */
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "fileformat.h"
#include "lxzepl/zepl_types.h"

namespace lxzepl {

// Check the file at path and, on LXt_Success, make it the current image of its kind. The
// previous image of the kind is cleared first, so after LXt_Failed there is none. Each fault
// is logged with qCritical; configuration and customisation checks log model and CRCs with
// qInfo. Callers on several threads may check at once (the last to finish wins).
LXt_Error checkFirmwareFile(const QString &path);
LXt_Error checkConfigFile(const QString &path);
LXt_Error checkCustomFile(const QString &path);
LXt_Error checkFile(FileKind kind, const QString &path);

// The same check on a whole file already in memory (a file shorter than its header fails
// as a short header read). Used by the fuzz target.
LXt_Error checkFileBytes(FileKind kind, std::vector<uint8_t> bytes);

} // namespace lxzepl
