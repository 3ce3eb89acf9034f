// The canvas of a paint handler on a real device context.
#pragma once

#include "base/win32/windows_api.h"
#include "ui/canvas.h"

namespace orv::ui::win32 {

// A colour as GDI takes it, with system colours looked up now.
COLORREF RgbOf(TColor color);

// While it lives, the device context takes layout units: a surface of the
// logical size maps onto the device size, edge to edge, so that a painter
// that fills its canvas covers every pixel of the window and no more. Lines,
// fills and pictures drawn on it are scaled by the system. Nothing changes
// when the two sizes are the same.
class TLayoutMapping {
 public:
  TLayoutMapping(HDC dc, int logicalWidth, int logicalHeight, int deviceWidth, int deviceHeight);
  ~TLayoutMapping();
  TLayoutMapping(const TLayoutMapping&) = delete;
  TLayoutMapping& operator=(const TLayoutMapping&) = delete;

 private:
  HDC dc_;
  int saved_ = 0;
};

// The canvas draws in the units of its device context: layout units under a
// TLayoutMapping, pixels otherwise.
class TWin32Canvas : public TCanvas {
 public:
  TWin32Canvas(HDC dc, int width, int height) : dc_(dc), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(const TRect& rect, TColor color) override;
  void DrawProgramIcon(int x, int y) override;
  void DrawBitmap(const TBitmap& bitmap, int x, int y, const TTransparency& transparency) override;
  void StretchBitmap(const TBitmap& bitmap, const TRect& rect) override;
  void TileBitmap(const TBitmap& bitmap, const TRect& rect) override;
  void DrawGradient(const TGradient& gradient) override;
  TColor Resolve(TColor color) const override { return RgbOf(color); }

 private:
  HDC dc_;
  int width_, height_;
};

}  // namespace orv::ui::win32
