#include "format/crc32.h"

#include <algorithm>

#include <zlib.h>

namespace orv {

uint32_t Crc32(const void* data, size_t size) {
  // zlib takes its length as a 32-bit uInt, so longer data goes in slices.
  constexpr size_t kSlice = 1u << 30;
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const size_t n = std::min(size, kSlice);
    crc = crc32(crc, bytes, static_cast<uInt>(n));
    bytes += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace orv
