/*
 * crc32.h - the CRC-32 of zip and PNG, used by the firmware and import file checks.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace lxzepl {

// The register preset every file check starts from.
constexpr uint32_t kCrc32Preset = 0xFFFFFFFFu;

// Reflected CRC of polynomial 0x04C11DB7 over size bytes, starting from register preset and
// returning the complemented register. With kCrc32Preset this is zlib's crc32(0, data, size);
// to continue a running CRC c, pass ~c. Thread-safe; data may be null when size is 0.
uint32_t crc32(uint32_t preset, const void *data, size_t size);

} // namespace lxzepl
