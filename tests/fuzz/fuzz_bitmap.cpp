// Fuzzes the check of a picture's header: a bitmap that is taken must let a
// backend read every byte its header describes (the header, the colour
// table, every row of pixels, or the run-length data) inside the image. The
// image is copied to a buffer of exactly its size, so that the sanitizer
// sees any read past it; the walk below reads what a drawing call reads.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_common.h"
#include "ui/bitmap.h"

namespace {


uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Sums every byte the header describes, so that none of the reads is left out.
uint32_t ReadDescribedBytes(const uint8_t* image, const orv::ui::TBitmap& bitmap) {
  const uint8_t* info = image + orv::ui::TBitmap::kInfoOffset;
  const uint32_t headerSize = Le(info, 4);
  const bool core = headerSize == 12;
  const uint32_t bitCount = core ? Le(info + 10, 2) : Le(info + 14, 2);
  const uint32_t compression = core ? 0 : Le(info + 16, 4);
  const uint32_t imageSize = core ? 0 : Le(info + 20, 4);
  uint32_t colors = core ? 0 : Le(info + 32, 4);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < headerSize; ++i) sum += info[i];
  if (colors == 0 && bitCount <= 8) colors = 1u << bitCount;
  if (compression == 3 && headerSize == 40) colors += 3;
  const uint8_t* table = info + headerSize;
  for (uint64_t i = 0; i < uint64_t{colors} * (core ? 3 : 4); ++i) sum += table[i];
  const uint8_t* pixels = image + bitmap.PixelOffset();
  if (compression == 1 || compression == 2) {
    for (uint32_t i = 0; i < imageSize; ++i) sum += pixels[i];
    return sum;
  }
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(bitmap.Width())} * bitCount + 31) / 32 * 4;
  for (int row = 0; row < bitmap.Height(); ++row) {
    const uint8_t* line = pixels + stride * static_cast<uint64_t>(row);
    sum += line[0] + line[stride - 1];
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::ui::TBitmap bitmap(std::vector<uint8_t>(data, data + size));
  if (bitmap.Empty()) {
    FUZZ_REQUIRE(bitmap.FileImage().empty() && bitmap.Height() == 0);
    return 0;
  }
  FUZZ_REQUIRE(bitmap.FileImage().size() == size && std::memcmp(bitmap.FileImage().data(), data, size) == 0);
  FUZZ_REQUIRE(bitmap.Width() > 0 && bitmap.Height() > 0 && bitmap.Width() <= 32767 && bitmap.Height() <= 32767);
  FUZZ_REQUIRE(bitmap.PixelOffset() <= size);
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
  std::memcpy(exact.get(), data, size);
  volatile uint32_t sum = ReadDescribedBytes(exact.get(), bitmap);
  (void)sum;
  return 0;
}
