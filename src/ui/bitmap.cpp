/*
 * Checks a Windows bitmap file image before TBitmap keeps it. ReadHeader copies the fields of
 * either the 12-byte core header or a 40-byte-or-longer info header into THeader. Complete then
 * checks the sizes and the format, and confirms that the header, colour table and pixels all lie
 * inside the image. Only when both checks pass does the constructor take the image.
 */
#include "ui/bitmap.h"

#include <cstdlib>

namespace orv::ui {

namespace {

constexpr uint64_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // the old header with 16-bit sizes
constexpr uint32_t kInfoHeaderSize = 40;  // and every later, longer one
constexpr int64_t kLargestSide = 32767;
enum : uint32_t { kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Little-endian reads; the caller must already have checked that the bytes exist.
uint32_t Word16(const std::vector<uint8_t>& data, size_t at) {
  return data[at] | static_cast<uint32_t>(data[at + 1]) << 8;
}

uint32_t Word32(const std::vector<uint8_t>& data, size_t at) {
  return Word16(data, at) | Word16(data, at + 2) << 16;
}

// What the header says, in the form both header kinds share.
struct THeader {
  int64_t width = 0, height = 0;
  uint32_t headerSize = 0, bitCount = 0, compression = kPlain, colorsUsed = 0, imageSize = 0;
  uint32_t pixelOffset = 0;
};

bool ReadHeader(const std::vector<uint8_t>& image, THeader& header) {
  // The image must start with 'BM' and hold at least 18 bytes: the file header plus the header
  // size field.
  if (image.size() < kFileHeaderSize + 4 || image[0] != 'B' || image[1] != 'M') return false;
  header.pixelOffset = Word32(image, 10);
  header.headerSize = Word32(image, 14);
  // The core header has 16-bit sizes at offsets 18 and 20 and the bit count at 24; its compression
  // stays kPlain.
  if (header.headerSize == kCoreHeaderSize) {
    if (image.size() < kFileHeaderSize + kCoreHeaderSize) return false;
    header.width = Word16(image, 18);
    header.height = Word16(image, 20);
    header.bitCount = Word16(image, 24);
    return true;
  }
  // Longer info headers are read like the 40-byte one, and other sizes are rejected. Complete
  // later checks the whole headerSize against the image.
  if (header.headerSize < kInfoHeaderSize || image.size() < kFileHeaderSize + kInfoHeaderSize)
    return false;
  header.width = static_cast<int32_t>(Word32(image, 18));
  // A negative height marks rows stored top-down; the size is the same.
  header.height = std::abs(static_cast<int64_t>(static_cast<int32_t>(Word32(image, 22))));
  header.bitCount = Word16(image, 28);
  header.compression = Word32(image, 30);
  header.imageSize = Word32(image, 34);
  header.colorsUsed = Word32(image, 46);
  return true;
}

uint64_t ColorTableBytes(const THeader& header) {
  const uint64_t entrySize = header.headerSize == kCoreHeaderSize ? 3 : 4;
  uint64_t entries = header.colorsUsed;
  // When colorsUsed is 0 and there are up to 8 bits, the table is full: 8 bits gives 256 entries
  // of 4 bytes, 1024 bytes.
  if (entries == 0 && header.bitCount <= 8) entries = uint64_t{1} << header.bitCount;
  // Bit fields with exactly a 40-byte header keep three masks after it, counted here as three
  // 4-byte entries.
  if (header.compression == kBitFields && header.headerSize == kInfoHeaderSize) entries += 3;
  return entries * entrySize;
}

uint64_t PixelBytes(const THeader& header) {
  // RLE rows have no fixed length, so the size comes from the header's image size.
  if (header.compression == kRle8 || header.compression == kRle4) return header.imageSize;
  // Rows are padded to 4 bytes. A width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes per
  // row.
  const uint64_t stride = (static_cast<uint64_t>(header.width) * header.bitCount + 31) / 32 * 4;
  return stride * static_cast<uint64_t>(header.height);
}

bool KnownFormat(const THeader& header) {
  switch (header.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (header.compression == kRle8) return header.bitCount == 8;
  if (header.compression == kRle4) return header.bitCount == 4;
  if (header.compression == kBitFields) return header.bitCount == 16 || header.bitCount == 32;
  return header.compression == kPlain;
}

// True when the drawing code can take the header, colour table and pixels as
// they stand: every byte they describe lies inside the image.
bool Complete(const std::vector<uint8_t>& image, const THeader& header) {
  if (header.width <= 0 || header.height <= 0) return false;
  // The 32767 limit keeps the stride times the height far inside 64 bits and lets the sides fit an
  // int.
  if (header.width > kLargestSide || header.height > kLargestSide || !KnownFormat(header))
    return false;
  const uint64_t size = image.size();
  if (kFileHeaderSize + header.headerSize + ColorTableBytes(header) > size) return false;
  // The offset is compared first, so the subtraction cannot wrap.
  return header.pixelOffset <= size && PixelBytes(header) <= size - header.pixelOffset;
}

}  // namespace

TBitmap::TBitmap(std::vector<uint8_t> fileImage) {
  THeader header;
  // On failure the width stays 0 and image_ stays empty, so Empty() is true.
  if (!ReadHeader(fileImage, header) || !Complete(fileImage, header)) return;
  image_ = std::move(fileImage);
  width_ = static_cast<int>(header.width);
  height_ = static_cast<int>(header.height);
  pixelOffset_ = header.pixelOffset;
}

}  // namespace orv::ui
