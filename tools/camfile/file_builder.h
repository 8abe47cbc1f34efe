/*
 * file_builder.h - builds the bytes of a firmware, configuration or customisation file
 * from camfile's options: header fields, scrambled payload, CRCs, and any chosen fault.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "camfile_options.h"

namespace camfile {

// The whole file for options o around the given plain payload (at least one byte).
std::vector<uint8_t> buildFile(const Options &o, std::vector<uint8_t> payload);

// A reproducible pseudo-random payload of size bytes.
std::vector<uint8_t> randomPayload(size_t size, uint32_t seed);

} // namespace camfile
