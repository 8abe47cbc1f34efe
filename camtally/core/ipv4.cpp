/*
 * ipv4.cpp - dotted IPv4 text, its 32-bit form and the ascending address range
 * that stops at .254.
 */
#include "ipv4.h"

#include <QStringList>

namespace {
// One octet: 1-3 ASCII digits, value at most 255. Leading zeros are read as decimal.
bool parseOctet(const QString &part, uint32_t &value)
{
    if (part.isEmpty() || part.size() > 3)
        return false;
    value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + static_cast<uint32_t>(c.unicode() - '0');
    }
    return value <= 255;
}

bool parse(const QString &text, uint32_t &address)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    address = 0;
    for (const QString &part : parts) {
        uint32_t octet = 0;
        if (!parseOctet(part, octet))
            return false;
        address = (address << 8) | octet;
    }
    return true;
}
} // namespace

bool isIPv4(const QString &text)
{
    uint32_t address = 0;
    return parse(text, address);
}

uint32_t ipv4FromText(const QString &text)
{
    uint32_t address = 0;
    return parse(text, address) ? address : 0;
}

QString ipv4ToText(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

IpRange::IpRange(uint32_t start)
    : start_(start)
    , limit_((start & 0xFFFFFF00u) | 0xFEu)
    , next_(start)
    , done_(start > limit_)
{
}

bool IpRange::startUsable() const
{
    const uint32_t last = start_ & 0xFFu;
    return last != 0 && last != 0xFFu;
}

int IpRange::capacity() const
{
    return start_ > limit_ ? 0 : static_cast<int>(limit_ - start_ + 1);
}

bool IpRange::next(uint32_t *address)
{
    if (done_)
        return false;
    *address = next_;
    // next_ stays within the block: the limit is handed out last.
    if (next_ == limit_)
        done_ = true;
    else
        ++next_;
    return true;
}
