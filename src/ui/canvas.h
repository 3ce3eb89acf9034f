// The drawing surface a paint handler receives: the few operations the
// program's painters need, so that they stay portable and tests can see what
// was drawn.
#pragma once

#include "ui/bitmap.h"
#include "ui/types.h"

namespace orv::ui {

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  // The surface's size; drawing beyond it is cut off.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // The program's own icon (the resource MAINICON) at the system's standard
  // icon size, with its top-left corner at (x, y); nothing when the program
  // has no icon.
  virtual void DrawProgramIcon(int x, int y) = 0;
  // A picture at its own size with its top-left corner at (x, y); nothing
  // for an empty picture.
  virtual void DrawBitmap(const TBitmap& bitmap, int x, int y, const TTransparency& transparency) = 0;
};

}  // namespace orv::ui
