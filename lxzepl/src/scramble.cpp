// The payload scrambling key and the XOR over it.
#include "scramble.h"

#include <array>

namespace lxzepl {

namespace {

// The one place the key lives: files written for any other key pass every check but carry a
// garbled payload, so camfile and the checks must both come here. No zero byte, so every
// payload byte changes.
constexpr std::array<uint8_t, kScrambleKeySize> kScrambleKey = {
    0x5A, 0xC3, 0x71, 0x9E, 0x2B, 0xD4, 0x86, 0x3F,
    0xE1, 0x47, 0xB8, 0x0D, 0x6C, 0xF2, 0x95, 0x1A,
};

} // namespace

void scramblePayload(uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        data[i] ^= kScrambleKey[i % kScrambleKeySize];
}

} // namespace lxzepl
