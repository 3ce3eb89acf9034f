// A picture as the package carries it: the whole image of a Windows bitmap
// file, kept in memory and drawn by the backends. Its header is checked once,
// so that no backend ever reads beyond the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::ui {

class TBitmap {
 public:
  TBitmap() = default;
  // Takes a file image; one that is not a complete bitmap leaves the bitmap
  // empty, and an empty bitmap is not drawn.
  explicit TBitmap(std::vector<uint8_t> fileImage);

  bool Empty() const { return width_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The file image; empty when the bitmap is. The header that describes the
  // pixels follows the 14-byte file header; the pixels start at PixelOffset.
  const std::vector<uint8_t>& FileImage() const { return image_; }
  static constexpr size_t kInfoOffset = 14;
  size_t PixelOffset() const { return pixelOffset_; }

 private:
  std::vector<uint8_t> image_;
  int width_ = 0;
  int height_ = 0;
  size_t pixelOffset_ = 0;
};

// How a picture meets what lies beneath it.
struct TTransparency {
  enum TKind { Opaque, Color, TopLeftPixel };
  TKind kind = Opaque;
  uint32_t color = 0;  // 0x00BBGGRR, for Color

  static TTransparency None() { return {}; }
  static TTransparency OfColor(uint32_t color) { return {Color, color}; }
  static TTransparency OfTopLeftPixel() { return {TopLeftPixel, 0}; }
  bool operator==(const TTransparency&) const = default;
};

}  // namespace orv::ui
