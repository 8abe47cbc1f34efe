// Version-dependent transfer rules; the version text comes from the network, so its numbers
// are read with saturation rather than sscanf.
#include "transferrules.h"

#include <cstdio>
#include <cstring>

#include "decimalscan.h"

namespace lxzepl {

std::string normalizedVersion(const char *softwareVersion)
{
    int numbers[3] = {0, 0, 0};
    const char *p = softwareVersion ? softwareVersion : "";
    // Only an upper-case V is read, and a missing part stops the scan, so "V1.6" gives "01.06.00"
    // and "1.6.57" gives "00.00.00".
    if (*p == 'V') {
        ++p;
        for (int i = 0; i < 3; ++i) {
            if (!scanDecimal(&p, &numbers[i]))
                break;
            if (i < 2 && *p++ != '.')
                break;
        }
    }
    // Big enough for three full ints and their dots, so the text is never cut.
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", numbers[0], numbers[1], numbers[2]);
    return text;
}

bool isVersionLowerThan(const char *softwareVersion, const char *reference)
{
    return std::strncmp(normalizedVersion(softwareVersion).c_str(), reference, 8) < 0;
}

int transferChunkSize(const char *softwareVersion)
{
    // "V1.6.56" normalizes to "01.06.56", which sorts below "01.06.57" and gets the 4096-byte
    // chunk.
    return isVersionLowerThan(softwareVersion, "01.06.57") ? kSmallTransferChunk
                                                            : kLargeTransferChunk;
}

bool upgradeFailureNeedsReboot(const char *softwareVersion)
{
    return isVersionLowerThan(softwareVersion, "01.06.28");
}

} // namespace lxzepl
