// The Win32 canvas on a memory image: fills, and pictures drawn opaque or
// with a transparent colour, read back pixel by pixel; then the same in
// layout units on a surface of one and a half or twice as many pixels; then
// the gradient, and pictures stretched or tiled over an area.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "base/win32/windows_api.h"
#include "ui/gradient.h"
#include "ui/win32/canvas.h"
#include "ui/win32/gdi.h"

namespace orv::ui {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// A 24-bit bitmap file image of width x height; pixel(x, y) counts y from
// the top, as the eye does, though the file stores the bottom row first.
template <class TPixel>
TBitmap PictureOf(int width, int height, TPixel pixel) {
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

// A 2 x 2 picture; pixels given top row first.
TBitmap Picture(const COLORREF (&pixels)[2][2]) {
  return PictureOf(2, 2, [&pixels](int x, int y) { return pixels[y][x]; });
}

// A true-colour memory image of the size, filled with one colour, read back
// pixel by pixel.
class TMemorySurface {
 public:
  TMemorySurface(int width, int height, TColor fill) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    surface_ = win32::TGdiObject(CreateDIBSection(screen_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    selected_.emplace(dc_.Get(), surface_.Get());
    win32::TWin32Canvas(dc_.Get(), width, height).FillRect({0, 0, width, height}, fill);
  }
  HDC Dc() const { return dc_.Get(); }
  COLORREF At(int x, int y) const { return GetPixel(dc_.Get(), x, y); }

 private:
  win32::TWindowDc screen_{nullptr};
  win32::TMemoryDc dc_{CreateCompatibleDC(screen_.Get())};
  win32::TGdiObject surface_;
  std::optional<win32::TSelection> selected_;
};

// A 4 x 4 surface, white to begin with.
class CanvasTest : public ::testing::Test {
 protected:
  COLORREF At(int x, int y) const { return surface_.At(x, y); }
  TMemorySurface surface_{4, 4, kColorWhite};

 public:
  win32::TWin32Canvas canvas{surface_.Dc(), 4, 4};
};

TEST_F(CanvasTest, FillsWithPlainAndSystemColours) {
  canvas.FillRect({1, 1, 2, 1}, 0x000000FF);  // red, as 0x00BBGGRR
  canvas.FillRect({0, 3, 1, 1}, kColorButtonFace);
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(1, 1), kRed);
  EXPECT_EQ(At(2, 1), kRed);
  EXPECT_EQ(At(3, 1), kWhite);
  EXPECT_EQ(At(0, 3), GetSysColor(COLOR_BTNFACE));
}

TEST_F(CanvasTest, DrawsPicturesOpaqueOrWithATransparentColour) {
  const COLORREF pixels[2][2] = {{kBlack, kRed}, {kGreen, kBlue}};
  const TBitmap picture = Picture(pixels);
  struct TCase {
    const char* what;
    TTransparency transparency;
    COLORREF topLeft;
  };
  const TCase cases[] = {
      {"opaque", TTransparency::None(), kBlack},
      {"black transparent", TTransparency::OfColor(kColorBlack), kWhite},
      {"top-left pixel transparent", TTransparency::OfTopLeftPixel(), kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    canvas.FillRect({0, 0, 4, 4}, kColorWhite);
    canvas.DrawBitmap(picture, 1, 1, c.transparency);
    EXPECT_EQ(At(1, 1), c.topLeft);
    EXPECT_EQ(At(2, 1), kRed);
    EXPECT_EQ(At(1, 2), kGreen);
    EXPECT_EQ(At(2, 2), kBlue);
    EXPECT_EQ(At(0, 0), kWhite);
    EXPECT_EQ(At(3, 3), kWhite);
  }
}

TEST_F(CanvasTest, TopLeftPixelTransparencyTakesThatPixelsColour) {
  const COLORREF pixels[2][2] = {{kGreen, kBlack}, {kGreen, kRed}};
  canvas.FillRect({0, 0, 4, 4}, 0x00FF0000);  // blue beneath
  canvas.DrawBitmap(Picture(pixels), 0, 0, TTransparency::OfTopLeftPixel());
  EXPECT_EQ(At(0, 0), kBlue);
  EXPECT_EQ(At(0, 1), kBlue);
  EXPECT_EQ(At(1, 0), kBlack);
  EXPECT_EQ(At(1, 1), kRed);
}

TEST_F(CanvasTest, AnEmptyPictureDrawsNothing) {
  canvas.DrawBitmap(TBitmap({'B', 'M', 1, 2, 3}), 0, 0, TTransparency::None());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, y), kWhite);
}

// A surface of 12 x 12 pixels, white, that a canvas of a smaller logical
// size is mapped onto, as a paint box is on a screen above 96 DPI.
class ScaledCanvasTest : public ::testing::Test {
 protected:
  COLORREF At(int x, int y) const { return surface_.At(x, y); }
  TMemorySurface surface_{12, 12, kColorWhite};
  HDC dc() const { return surface_.Dc(); }
};

TEST_F(ScaledCanvasTest, FillsAndPicturesTakeTwiceTheirPixelsAtTwiceTheDensity) {
  {
    const win32::TLayoutMapping layout(dc(), 6, 6, 12, 12);
    win32::TWin32Canvas canvas(dc(), 6, 6);
    canvas.FillRect({0, 0, 1, 6}, 0x00FF0000);  // blue
    const COLORREF pixels[2][2] = {{kBlack, kRed}, {kGreen, kBlue}};
    canvas.DrawBitmap(Picture(pixels), 2, 1, TTransparency::OfColor(kColorBlack));
    canvas.DrawBitmap(Picture(pixels), 2, 3, TTransparency::None());
  }
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(At(1, y), kBlue);
    EXPECT_EQ(At(2, y), kWhite) << "the fill ends at its edge";
  }
  // Each pixel of the picture is a square of four; black shows what is beneath.
  const COLORREF transparent[4][4] = {{kWhite, kWhite, kRed, kRed},
                                      {kWhite, kWhite, kRed, kRed},
                                      {kGreen, kGreen, kBlue, kBlue},
                                      {kGreen, kGreen, kBlue, kBlue}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(4 + x, 2 + y), transparent[y][x]) << x << "," << y;
  // The opaque copy covers its eight by eight pixels and no more.
  EXPECT_EQ(At(4, 6), kBlack);
  EXPECT_EQ(At(7, 9), kBlue);
  EXPECT_EQ(At(8, 6), kWhite);
  EXPECT_EQ(At(4, 10), kWhite);
}

// At one and a half, a transparent picture takes the nearest pixels: every
// pixel is the picture's own colour or what lay beneath, never a blend, and
// the key colour shows nowhere.
TEST_F(ScaledCanvasTest, ATransparentPictureLeavesNoFringeAtOneAndAHalf) {
  const COLORREF pixels[2][2] = {{kBlack, kRed}, {kGreen, kBlack}};
  for (const auto& transparency : {TTransparency::OfColor(kColorBlack), TTransparency::OfTopLeftPixel()}) {
    win32::TWin32Canvas(dc(), 12, 12).FillRect({0, 0, 12, 12}, 0x00FF0000);  // blue beneath
    {
      const win32::TLayoutMapping layout(dc(), 8, 8, 12, 12);
      win32::TWin32Canvas(dc(), 8, 8).DrawBitmap(Picture(pixels), 1, 1, transparency);
    }
    std::set<COLORREF> seen;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) seen.insert(At(x, y));
    EXPECT_EQ(seen, (std::set<COLORREF>{kBlue, kRed, kGreen}));
    // The picture lies between 1.5 and 4.5 pixels, three by three: its red
    // and green pixels show, nothing lies beyond it.
    int red = 0, green = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        red += At(x, y) == kRed;
        green += At(x, y) == kGreen;
        if (x > 5 || y > 5) {
          EXPECT_EQ(At(x, y), kBlue) << x << "," << y;
        }
      }
    EXPECT_GE(red, 1);
    EXPECT_GE(green, 1);
    EXPECT_LE(red + green, 5) << "two of the nine pixels' sources are the key colour";
  }
}

// The program's icon at the layout's 32 units is drawn from the icon's image
// for 48 pixels, and covers just those.
TEST_F(ScaledCanvasTest, TheProgramIconIsDrawnAtItsSizeInPixels) {
  const TMemorySurface large(64, 64, 0x00FF00FF);  // magenta, not in the icon
  {
    const win32::TLayoutMapping layout(large.Dc(), 42, 42, 63, 63);
    win32::TWin32Canvas(large.Dc(), 42, 42).DrawProgramIcon(2, 2);
  }
  int right = -1, bottom = -1, left = 64, top = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (large.At(x, y) != RGB(255, 0, 255)) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  EXPECT_GE(left, 3);
  EXPECT_GE(top, 3);
  EXPECT_LE(right, 3 + 47);
  EXPECT_LE(bottom, 3 + 47);
  EXPECT_GT(right - left, 36) << "wider than the 32-pixel image";
  EXPECT_GT(bottom - top, 36);
}

// A 200 x 100 surface, grey, for the gradient and the pictures drawn over an
// area: what they leave alone stays grey.
class GradientCanvasTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200, kHeight = 100;
  COLORREF At(int x, int y) const { return surface_.At(x, y); }
  TMemorySurface surface_{kWidth, kHeight, 0x00808080};

 public:
  win32::TWin32Canvas canvas{surface_.Dc(), kWidth, kHeight};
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
  const TBitmap halves = PictureOf(4, 2, [](int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  canvas.StretchBitmap(halves, {0, 0, 100, 50});
  EXPECT_EQ(At(5, 25), RGB(255, 0, 0));
  EXPECT_EQ(At(95, 25), RGB(0, 0, 255));
  EXPECT_EQ(At(100, 25), RGB(128, 128, 128));

  // A 2 x 2 checker repeated from the surface's corner.
  const TBitmap checker =
      PictureOf(2, 2, [](int x, int y) { return (x + y) % 2 ? RGB(0, 255, 0) : RGB(255, 255, 255); });
  canvas.TileBitmap(checker, {100, 50, 100, 50});
  EXPECT_EQ(At(100, 50), RGB(255, 255, 255));
  EXPECT_EQ(At(101, 50), RGB(0, 255, 0));
  EXPECT_EQ(At(199, 99), RGB(255, 255, 255));
  EXPECT_EQ(At(150, 51), RGB(0, 255, 0));
  EXPECT_EQ(At(99, 50), RGB(128, 128, 128)) << "outside the area";
}

}  // namespace
}  // namespace orv::ui
