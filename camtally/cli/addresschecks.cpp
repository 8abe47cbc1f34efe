/*
 * addresschecks.cpp - checks of the addresses set-ip sends.
 */
#include "addresschecks.h"

#include "ipv4.h"

namespace {

int prefixLength(uint32_t mask)
{
    int ones = 0;
    while (ones < 32 && (mask & (0x80000000u >> ones)))
        ++ones;
    return ones;
}

QString subnetText(uint32_t address, uint32_t mask)
{
    return QStringLiteral("%1/%2").arg(ipv4ToText(address & mask)).arg(prefixLength(mask));
}

// Chooses between the two refusal texts for a mask isUsableMask rejects.
bool checkMask(uint32_t mask, QString *error)
{
    if (isUsableMask(mask))
        return true;
    const uint32_t contiguous = mask == 0 ? 0 : ~((1u << (32 - prefixLength(mask))) - 1u);
    if (mask != contiguous && prefixLength(mask) < 32)
        *error = QStringLiteral("submask %1 is not contiguous (ones, then zeros: e.g. submask=255.255.255.0)")
                     .arg(ipv4ToText(mask));
    else
        *error = QStringLiteral("submask %1 leaves no room for hosts (give a mask from /1 to /30, e.g. "
                                "submask=255.255.255.0)")
                     .arg(ipv4ToText(mask));
    return false;
}

bool checkHost(uint32_t address, uint32_t mask, QString *error)
{
    const QString why = unusableAddressReason(address);
    if (!why.isEmpty()) {
        *error = QStringLiteral("address %1 is %2: give a unicast address").arg(ipv4ToText(address), why);
        return false;
    }
    const uint32_t host = address & ~mask;
    if (host == 0 || host == ~mask) {
        *error = QStringLiteral("address %1 is the %2 address of %3: give an address between them")
                     .arg(ipv4ToText(address), host == 0 ? QStringLiteral("network") : QStringLiteral("broadcast"),
                          subnetText(address, mask));
        return false;
    }
    return true;
}

bool checkGateway(uint32_t address, uint32_t mask, uint32_t gateway, QString *error)
{
    const QString why = unusableAddressReason(gateway);
    const uint32_t host = gateway & ~mask;
    if (!why.isEmpty() || (gateway & mask) != (address & mask) || host == 0 || host == ~mask || gateway == address) {
        const QString what = !why.isEmpty() ? why
                             : gateway == address ? QStringLiteral("the camera's own address")
                             : (gateway & mask) != (address & mask) ? QStringLiteral("outside %1").arg(subnetText(address, mask))
                                                                  : QStringLiteral("not a host of %1").arg(subnetText(address, mask));
        *error = QStringLiteral("gateway %1 is %2: give gateway=ADDRESS on %3")
                     .arg(ipv4ToText(gateway), what, subnetText(address, mask));
        return false;
    }
    return true;
}

} // namespace

QString unusableAddressReason(uint32_t address)
{
    if (address == 0)
        return QStringLiteral("the unspecified address");
    if (address == 0xFFFFFFFFu)
        return QStringLiteral("the broadcast address");
    if ((address >> 24) == 0)
        return QStringLiteral("in 0.0.0.0/8 (this network)");
    if ((address >> 24) == 127)
        return QStringLiteral("a loopback address");
    if ((address >> 28) == 0xE)
        return QStringLiteral("a multicast address");
    if ((address >> 28) == 0xF)
        return QStringLiteral("a reserved address");
    return QString();
}

bool isUsableMask(uint32_t mask)
{
    const int ones = prefixLength(mask);
    if (ones < 1 || ones > 30)
        return false;
    return mask == ~((1u << (32 - ones)) - 1u);
}

bool checkStaticAddress(uint32_t address, uint32_t mask, uint32_t gateway, uint32_t dns, QString *error)
{
    // The mask is checked first because the host and gateway checks use it. The first failure's
    // message is the one left in *error.
    if (!checkMask(mask, error) || !checkHost(address, mask, error) || !checkGateway(address, mask, gateway, error))
        return false;
    if ((dns >> 28) == 0xE || dns == 0xFFFFFFFFu) {
        *error = QStringLiteral("dns %1 is %2: give dns=ADDRESS of a name server")
                     .arg(ipv4ToText(dns), unusableAddressReason(dns));
        return false;
    }
    return true;
}

bool checkRange(uint32_t start, int cameras, uint32_t mask, uint32_t gateway, uint32_t dns, QString *error)
{
    IpRange range(start);
    if (!range.startUsable()) {
        *error = QStringLiteral("a range cannot start at an address ending in .0 or .255");
        return false;
    }
    // Capacity is tested before any address, so a short range is reported with its count rather
    // than by some later address.
    if (range.capacity() < cameras) {
        *error = QStringLiteral("range from %1: %2 addresses are left up to %3, but %4 cameras are targeted "
                                "(start lower, or target fewer cameras)")
                     .arg(ipv4ToText(start))
                     .arg(range.capacity())
                     .arg(ipv4ToText(range.limit()))
                     .arg(cameras);
        return false;
    }
    uint32_t address = 0;
    // The loop stops after cameras addresses or when next hands out no more. Each address is
    // checked with the shared mask, gateway and DNS, and a failure's message is prefixed with the
    // range's start.
    for (int i = 0; i < cameras && range.next(&address); ++i)
        if (!checkStaticAddress(address, mask, gateway, dns, error)) {
            error->prepend(QStringLiteral("range from %1: ").arg(ipv4ToText(start)));
            return false;
        }
    return true;
}

QStringList addressInUseWarnings(const QList<QPair<QString, QString>> &assigned,
                                 const QList<QPair<QString, QString>> &inUse)
{
    QStringList warnings;
    for (const auto &a : assigned)
        for (const auto &u : inUse)
            if (u.second == a.second && u.first.compare(a.first, Qt::CaseInsensitive) != 0)
                warnings << QStringLiteral("%1 is to get %2, which %3 uses now").arg(a.first, a.second, u.first);
    return warnings;
}
