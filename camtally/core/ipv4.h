/*
 * ipv4.h - dotted IPv4 text and the 32-bit numbers the records hold (first octet in the
 * most significant byte), and the ascending address range of the network apply.
 */
#pragma once

#include <QString>
#include <cstdint>

// Four decimal octets 0-255 separated by dots, nothing else.
bool isIPv4(const QString &text);
// 0 for text that is not an address.
uint32_t ipv4FromText(const QString &text);
QString ipv4ToText(uint32_t address);

// Hands out consecutive addresses from a start address, falling back to the start after
// the ".254" address of the start's /24 block.
class IpRange {
public:
    explicit IpRange(uint32_t start);
    uint32_t next();
    uint32_t limit() const { return limit_; }

private:
    uint32_t start_;
    uint32_t limit_;
    uint32_t next_;
};
