/*
 * transferrules.h - rules that depend on the camera's software version during an upgrade
 * or import: the chunk size and whether a failed upload ends with a reboot request.
 */
#pragma once

#include <string>

namespace lxzepl {

constexpr int kSmallTransferChunk = 4096;
constexpr int kLargeTransferChunk = 32768;

// The version text read as "V%d.%d.%d" (numbers not read count as 0; case matters) and
// written as "%02d.%02d.%02d", e.g. "V1.6.57" -> "01.06.57". Null reads as empty.
std::string normalizedVersion(const char *softwareVersion);

// True when the first 8 characters of the normalized version sort below reference
// (an "NN.NN.NN" text), e.g. isVersionLowerThan("V01.06.27", "01.06.28").
bool isVersionLowerThan(const char *softwareVersion, const char *reference);

// Bytes per upload call: 4096 below version 01.06.57, 32768 from it on.
int transferChunkSize(const char *softwareVersion);

// True when a failed firmware upload should be followed by a reboot request (versions
// below 01.06.28), provided the command connection is still up.
bool upgradeFailureNeedsReboot(const char *softwareVersion);

} // namespace lxzepl
