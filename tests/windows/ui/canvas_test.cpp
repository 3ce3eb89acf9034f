// The Win32 canvas on a memory image: fills, and pictures drawn opaque or
// with a transparent colour, read back pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "base/win32/windows_api.h"
#include "ui/win32/canvas.h"
#include "ui/win32/gdi.h"

namespace orv::ui {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// A 2 x 2 24-bit bitmap file image; pixels given top row first.
TBitmap Picture(const COLORREF (&pixels)[2][2]) {
  std::vector<uint8_t> image(54 + 2 * 8, 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  image[0] = 'B';
  image[1] = 'M';
  put32(2, static_cast<uint32_t>(image.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  image[26] = 1;
  image[28] = 24;
  for (int row = 0; row < 2; ++row)      // stored bottom row first,
    for (int column = 0; column < 2; ++column) {  // each pixel blue, green, red
      const COLORREF pixel = pixels[1 - row][column];
      uint8_t* at = &image[54 + static_cast<size_t>(row) * 8 + static_cast<size_t>(column) * 3];
      at[0] = GetBValue(pixel);
      at[1] = GetGValue(pixel);
      at[2] = GetRValue(pixel);
    }
  return TBitmap(image);
}

// A 4 x 4 true-colour surface, white to begin with.
class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    surface_ = win32::TGdiObject(CreateDIBSection(screen_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    selected_.emplace(dc_.Get(), surface_.Get());
    canvas.FillRect({0, 0, 4, 4}, kColorWhite);
  }

  COLORREF At(int x, int y) const { return GetPixel(dc_.Get(), x, y); }

  win32::TWindowDc screen_{nullptr};
  win32::TMemoryDc dc_{CreateCompatibleDC(screen_.Get())};
  win32::TGdiObject surface_;
  std::optional<win32::TSelection> selected_;

 public:
  win32::TWin32Canvas canvas{dc_.Get(), 4, 4};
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

}  // namespace
}  // namespace orv::ui
