#include "ui/win32/canvas.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/win32/gdi.h"

namespace orv::ui::win32 {

namespace {

// The layout's standard icon size, which the system's is at 96 DPI.
constexpr int kIconSize = 32;

// The program's icon in its image for the size in pixels, loaded once per
// size; 0 when the program has none.
HICON ProgramIcon(int size) {
  static std::vector<std::pair<int, HICON>> loaded;
  for (const auto& [known, icon] : loaded)
    if (known == size) return icon;
  auto* icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, 0));
  loaded.emplace_back(size, icon);
  return icon;
}

// Pictures are scaled with the layout, so that they keep their place beside
// the texts and fill the frames the layout gives them. An opaque picture is
// averaged (HALFTONE), which keeps photographs and gradients smooth; a picture
// with a transparent colour takes the nearest pixel (COLORONCOLOR), so that
// the key colour stays exactly itself and leaves no blended fringe around the
// shape, and so that the three blits of a transparent copy pick the same
// source pixels. Without a mapping nothing is stretched and the mode does
// nothing.
class TStretchMode {
 public:
  TStretchMode(HDC dc, const TTransparency& transparency)
      : dc_(dc), previous_(SetStretchBltMode(dc, transparency.kind == TTransparency::Opaque ? HALFTONE
                                                                                           : COLORONCOLOR)) {
    // HALFTONE asks for the brush origin to be set again.
    SetBrushOrgEx(dc, 0, 0, nullptr);
  }
  ~TStretchMode() {
    if (previous_) SetStretchBltMode(dc_, previous_);
  }
  TStretchMode(const TStretchMode&) = delete;
  TStretchMode& operator=(const TStretchMode&) = delete;

 private:
  HDC dc_;
  int previous_;
};

// The picture as a device-dependent bitmap, drawn from its checked file image.
TGdiObject PictureOf(HDC dc, const TBitmap& bitmap) {
  const uint8_t* image = bitmap.FileImage().data();
  const auto* info = reinterpret_cast<const BITMAPINFO*>(image + TBitmap::kInfoOffset);
  TGdiObject picture(CreateCompatibleBitmap(dc, bitmap.Width(), bitmap.Height()));
  TMemoryDc memory(CreateCompatibleDC(dc));
  if (!picture || !memory) return {};
  TSelection selected(memory.Get(), picture.Get());
  StretchDIBits(memory.Get(), 0, 0, bitmap.Width(), bitmap.Height(), 0, 0, bitmap.Width(),
                bitmap.Height(), image + bitmap.PixelOffset(), info, DIB_RGB_COLORS, SRCCOPY);
  return picture;
}

// Copies the picture, leaving the pixels of the key colour as they were: the
// target is turned by the picture, cleared where the picture shows, and
// turned back, which leaves the picture where the mask is clear and the
// target where it is set.
void BlitTransparent(HDC target, int x, int y, HDC picture, int width, int height, COLORREF key) {
  TGdiObject mask(CreateBitmap(width, height, 1, 1, nullptr));
  TMemoryDc maskDc(CreateCompatibleDC(target));
  if (!mask || !maskDc) return;
  TSelection selected(maskDc.Get(), mask.Get());
  SetBkColor(picture, key);
  BitBlt(maskDc.Get(), 0, 0, width, height, picture, 0, 0, SRCCOPY);
  const COLORREF oldBack = SetBkColor(target, RGB(255, 255, 255));
  const COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
  BitBlt(target, x, y, width, height, picture, 0, 0, SRCINVERT);
  BitBlt(target, x, y, width, height, maskDc.Get(), 0, 0, SRCAND);
  BitBlt(target, x, y, width, height, picture, 0, 0, SRCINVERT);
  SetBkColor(target, oldBack);
  SetTextColor(target, oldText);
}

// The strip as a 24-bit bitmap one pixel thick, bottom-up as bitmaps are,
// each row padded to four bytes.
TGdiObject StripBitmap(HDC dc, const TGradient& gradient) {
  const int length = static_cast<int>(gradient.strip.size());
  const int width = gradient.vertical ? 1 : length, height = gradient.vertical ? length : 1;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(height));
  for (int i = 0; i < length; ++i) {
    const int x = gradient.vertical ? 0 : i, row = gradient.vertical ? height - 1 - i : 0;
    uint8_t* pixel = pixels.data() + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 3;
    const TColor color = gradient.strip[static_cast<size_t>(i)];
    pixel[0] = static_cast<uint8_t>(color >> 16);  // blue
    pixel[1] = static_cast<uint8_t>(color >> 8);   // green
    pixel[2] = static_cast<uint8_t>(color);        // red
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return TGdiObject(CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS));
}

}  // namespace

TLayoutMapping::TLayoutMapping(HDC dc, int logicalWidth, int logicalHeight, int deviceWidth, int deviceHeight)
    : dc_(dc) {
  if (logicalWidth <= 0 || logicalHeight <= 0) return;
  if (logicalWidth == deviceWidth && logicalHeight == deviceHeight) return;
  saved_ = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, logicalWidth, logicalHeight, nullptr);
  SetViewportExtEx(dc, deviceWidth, deviceHeight, nullptr);
}

TLayoutMapping::~TLayoutMapping() {
  if (saved_) RestoreDC(dc_, saved_);
}

COLORREF RgbOf(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFF;
}

void TWin32Canvas::FillRect(const TRect& rect, TColor color) {
  TGdiObject brush(CreateSolidBrush(RgbOf(color)));
  const RECT area{rect.left, rect.top, rect.Right(), rect.Bottom()};
  ::FillRect(dc_, &area, static_cast<HBRUSH>(brush.Get()));
}

// The icon file holds an image for each common size: the one for the size in
// pixels is drawn unstretched, in pixels, where the layout puts the icon.
void TWin32Canvas::DrawProgramIcon(int x, int y) {
  POINT corners[2] = {{x, y}, {x + kIconSize, y + kIconSize}};
  LPtoDP(dc_, corners, 2);
  const int size = std::max(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
  HICON icon = size > 0 ? ProgramIcon(size) : nullptr;
  if (!icon) return;
  const int saved = SaveDC(dc_);
  SetMapMode(dc_, MM_TEXT);
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  DrawIconEx(dc_, corners[0].x, corners[0].y, icon, size, size, 0, nullptr, DI_NORMAL);
  RestoreDC(dc_, saved);
}

void TWin32Canvas::DrawBitmap(const TBitmap& bitmap, int x, int y,
                              const TTransparency& transparency) {
  if (bitmap.Empty()) return;
  TGdiObject picture = PictureOf(dc_, bitmap);
  TMemoryDc memory(CreateCompatibleDC(dc_));
  if (!picture || !memory) return;
  TSelection selected(memory.Get(), picture.Get());
  const int width = bitmap.Width(), height = bitmap.Height();
  const TStretchMode stretch(dc_, transparency);
  switch (transparency.kind) {
    case TTransparency::Opaque:
      BitBlt(dc_, x, y, width, height, memory.Get(), 0, 0, SRCCOPY);
      break;
    case TTransparency::Color:
      BlitTransparent(dc_, x, y, memory.Get(), width, height, RgbOf(transparency.color));
      break;
    case TTransparency::TopLeftPixel:
      BlitTransparent(dc_, x, y, memory.Get(), width, height, GetPixel(memory.Get(), 0, 0));
      break;
  }
}

void TWin32Canvas::StretchBitmap(const TBitmap& bitmap, const TRect& rect) {
  if (bitmap.Empty()) return;
  TGdiObject picture = PictureOf(dc_, bitmap);
  TMemoryDc memory(CreateCompatibleDC(dc_));
  if (!picture || !memory) return;
  TSelection selected(memory.Get(), picture.Get());
  const int oldMode = SetStretchBltMode(dc_, HALFTONE);
  POINT oldOrigin;
  SetBrushOrgEx(dc_, 0, 0, &oldOrigin);
  StretchBlt(dc_, rect.left, rect.top, rect.width, rect.height, memory.Get(), 0, 0, bitmap.Width(),
             bitmap.Height(), SRCCOPY);
  SetBrushOrgEx(dc_, oldOrigin.x, oldOrigin.y, nullptr);
  SetStretchBltMode(dc_, oldMode);
}

void TWin32Canvas::TileBitmap(const TBitmap& bitmap, const TRect& rect) {
  if (bitmap.Empty()) return;
  TGdiObject picture = PictureOf(dc_, bitmap);
  if (!picture) return;
  TGdiObject pattern(CreatePatternBrush(static_cast<HBITMAP>(picture.Get())));
  if (!pattern) return;
  POINT oldOrigin;
  SetBrushOrgEx(dc_, 0, 0, &oldOrigin);
  const RECT area{rect.left, rect.top, rect.Right(), rect.Bottom()};
  ::FillRect(dc_, &area, static_cast<HBRUSH>(pattern.Get()));
  SetBrushOrgEx(dc_, oldOrigin.x, oldOrigin.y, nullptr);
}

void TWin32Canvas::DrawGradient(const TGradient& gradient) {
  if (gradient.strip.empty()) return;
  const TSize tileSize = gradient.TileSize();
  TGdiObject strip = StripBitmap(dc_, gradient);
  TGdiObject tile(CreateCompatibleBitmap(dc_, tileSize.width, tileSize.height));
  TMemoryDc stripDc(CreateCompatibleDC(dc_)), tileDc(CreateCompatibleDC(dc_));
  if (!strip || !tile || !stripDc || !tileDc) return;
  TSelection stripSelected(stripDc.Get(), strip.Get());
  TSelection tileSelected(tileDc.Get(), tile.Get());
  SetStretchBltMode(tileDc.Get(), HALFTONE);
  SetBrushOrgEx(tileDc.Get(), 0, 0, nullptr);
  const int length = static_cast<int>(gradient.strip.size());
  StretchBlt(tileDc.Get(), 0, 0, tileSize.width, tileSize.height, stripDc.Get(), 0, 0,
             gradient.vertical ? 1 : length, gradient.vertical ? length : 1, SRCCOPY);
  const TStretchMode smooth(dc_, TTransparency::None());
  for (const TPoint& origin : gradient.TileOrigins())
    BitBlt(dc_, origin.x, origin.y, tileSize.width, tileSize.height, tileDc.Get(), 0, 0, SRCCOPY);
}

}  // namespace orv::ui::win32
