// The gradient, stretched and tiled pictures as the Win32 canvas draws them
// on a true-colour memory image, read back at chosen pixels.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/win32/windows_api.h"
#include "ui/gradient.h"
#include "ui/win32/canvas.h"
#include "ui/win32/gdi.h"

namespace orv::ui {
namespace {

// A 24-bit bitmap file image of width x height, pixel (x, y) given by the
// function (top row first).
template <class TPixel>
TBitmap Picture(int width, int height, TPixel pixel) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> image(54 + stride * static_cast<size_t>(height), 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  image[0] = 'B', image[1] = 'M';
  put32(2, static_cast<uint32_t>(image.size()));
  put32(10, 54), put32(14, 40), put32(18, static_cast<uint32_t>(width)), put32(22, static_cast<uint32_t>(height));
  image[26] = 1, image[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      uint8_t* at = &image[54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3];
      at[0] = GetBValue(c), at[1] = GetGValue(c), at[2] = GetRValue(c);
    }
  return TBitmap(image);
}

class GradientCanvasTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200, kHeight = 100;
  GradientCanvasTest() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    surface_ = win32::TGdiObject(CreateDIBSection(screen_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    selected_.emplace(dc_.Get(), surface_.Get());
    canvas.FillRect({0, 0, kWidth, kHeight}, 0x00808080);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_.Get(), x, y); }

  win32::TWindowDc screen_{nullptr};
  win32::TMemoryDc dc_{CreateCompatibleDC(screen_.Get())};
  win32::TGdiObject surface_;
  std::optional<win32::TSelection> selected_;

 public:
  win32::TWin32Canvas canvas{dc_.Get(), kWidth, kHeight};
};

// The header's gradient: black to white over 170 x 58, left to right.
TEST_F(GradientCanvasTest, HorizontalGradientEndsOneStepShortAndLeavesTheRestAlone) {
  PaintGradient(canvas, 170, 58, false, 0x000000, 0xFFFFFF);
  for (int y : {0, 31, 32, 57}) {
    EXPECT_EQ(At(0, y), RGB(0, 0, 0)) << y;
    EXPECT_EQ(At(85, y), RGB(127, 127, 127)) << y;
    EXPECT_EQ(At(169, y), RGB(253, 253, 253)) << y;
  }
  EXPECT_EQ(At(170, 10), RGB(128, 128, 128)) << "right of the area";
  // The tile is copied whole: the last copy reaches past the area (a paint
  // box of the area's size cuts it off), and no further.
  EXPECT_EQ(At(10, 63), RGB(15, 15, 15));
  EXPECT_EQ(At(10, 64), RGB(128, 128, 128));
}

TEST_F(GradientCanvasTest, VerticalGradientRunsFromTopToBottomOverTheWholeWidth) {
  PaintGradient(canvas, kWidth, kHeight, true, 0xFF0000, 0x0000FF);  // blue to red
  for (int x : {0, 31, 32, 100, 199}) {
    EXPECT_EQ(At(x, 0), RGB(0, 0, 255)) << x;
    EXPECT_EQ(At(x, 99), RGB(252, 0, 3)) << x;  // 255 * 99 / 100 and 255 - that
  }
}

TEST_F(GradientCanvasTest, EqualColoursAndSystemColoursFillFlat) {
  PaintGradient(canvas, 50, 40, false, kColorButtonFace, kColorButtonFace);
  EXPECT_EQ(At(0, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(At(49, 39), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(At(50, 0), RGB(128, 128, 128));
}

TEST_F(GradientCanvasTest, PicturesStretchOverOrTileTheArea) {
  // Left half red, right half blue.
  const TBitmap halves = Picture(4, 2, [](int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  canvas.StretchBitmap(halves, {0, 0, 100, 50});
  EXPECT_EQ(At(5, 25), RGB(255, 0, 0));
  EXPECT_EQ(At(95, 25), RGB(0, 0, 255));
  EXPECT_EQ(At(100, 25), RGB(128, 128, 128));

  // A 2 x 2 checker repeated from the surface's corner.
  const TBitmap checker =
      Picture(2, 2, [](int x, int y) { return (x + y) % 2 ? RGB(0, 255, 0) : RGB(255, 255, 255); });
  canvas.TileBitmap(checker, {100, 50, 100, 50});
  EXPECT_EQ(At(100, 50), RGB(255, 255, 255));
  EXPECT_EQ(At(101, 50), RGB(0, 255, 0));
  EXPECT_EQ(At(199, 99), RGB(255, 255, 255));
  EXPECT_EQ(At(150, 51), RGB(0, 255, 0));
  EXPECT_EQ(At(99, 50), RGB(128, 128, 128)) << "outside the area";
}

}  // namespace
}  // namespace orv::ui
