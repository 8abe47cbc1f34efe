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

// Hands out consecutive addresses from a start address up to the ".254" address of the
// start's /24 block, and no further: a range never wraps back to its start, so no two
// cameras of one range get the same address. A caller checks capacity() against its
// number of cameras before it hands out the first address.
class IpRange {
public:
    explicit IpRange(uint32_t start);
    // False for a start ending in .0 or .255 (the block's own network and broadcast).
    bool startUsable() const;
    // Addresses from the start up to the limit; 0 when the start is above it.
    int capacity() const;
    // The next address into *address; false once the limit was handed out (nothing is
    // written then).
    bool next(uint32_t *address);
    uint32_t limit() const { return limit_; }

private:
    uint32_t start_;
    uint32_t limit_;
    uint32_t next_;
    bool done_;
};
