// The drawing surface a paint handler receives: the few operations the
// program's painters need, so that they stay portable and tests can see what
// was drawn.
#pragma once

#include "ui/bitmap.h"
#include "ui/gradient.h"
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
  // A picture stretched over the rectangle, smoothed (halftone).
  virtual void StretchBitmap(const TBitmap& bitmap, const TRect& rect) = 0;
  // A picture repeated as a pattern over the rectangle, from the surface's
  // top-left corner.
  virtual void TileBitmap(const TBitmap& bitmap, const TRect& rect) = 0;
  // The gradient's strip stretched into its tile once, the tile copied to
  // each of its origins.
  virtual void DrawGradient(const TGradient& gradient) = 0;
  // The colour as it shows now: a system colour (kSystemColor + n) becomes
  // its current value, any other stays.
  virtual TColor Resolve(TColor color) const = 0;
};

}  // namespace orv::ui
