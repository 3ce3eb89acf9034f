#include "ui/win32/canvas.h"

#include "ui/win32/gdi.h"

namespace orv::ui::win32 {

namespace {

// The program's icon, loaded once; 0 when the program has none.
HICON ProgramIcon() {
  static HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  return icon;
}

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

}  // namespace

COLORREF RgbOf(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFF;
}

void TWin32Canvas::FillRect(const TRect& rect, TColor color) {
  TGdiObject brush(CreateSolidBrush(RgbOf(color)));
  const RECT area{rect.left, rect.top, rect.Right(), rect.Bottom()};
  ::FillRect(dc_, &area, static_cast<HBRUSH>(brush.Get()));
}

void TWin32Canvas::DrawProgramIcon(int x, int y) {
  if (HICON icon = ProgramIcon()) DrawIconEx(dc_, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

void TWin32Canvas::DrawBitmap(const TBitmap& bitmap, int x, int y,
                              const TTransparency& transparency) {
  if (bitmap.Empty()) return;
  TGdiObject picture = PictureOf(dc_, bitmap);
  TMemoryDc memory(CreateCompatibleDC(dc_));
  if (!picture || !memory) return;
  TSelection selected(memory.Get(), picture.Get());
  const int width = bitmap.Width(), height = bitmap.Height();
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

}  // namespace orv::ui::win32
