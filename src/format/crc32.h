// The CRC-32 that guards block headers and chunks: the standard reflected
// CRC-32 (polynomial 0xEDB88320), as zlib computes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

uint32_t Crc32(const void* data, size_t size);

}  // namespace orv
