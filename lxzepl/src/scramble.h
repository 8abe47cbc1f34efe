/*
 * scramble.h - the XOR scrambling of firmware, configuration and customisation payloads.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace lxzepl {

// Length of the scrambling key; payload byte i is XORed with key byte i % kScrambleKeySize.
constexpr size_t kScrambleKeySize = 16;

// Scrambles or unscrambles (the same operation) size bytes of a payload in place. data must
// point at the payload's first byte, since the key position counts from there.
void scramblePayload(uint8_t *data, size_t size);

} // namespace lxzepl
