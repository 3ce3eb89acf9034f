// The arithmetic between the program's layout units and a screen's pixels.
// Forms and controls are laid out for 96 dots per inch; on a screen with more,
// a backend multiplies every position, size and font height by dpi / 96.
// Rectangles are scaled by their edges, never by their sizes: two controls
// that touch at 96 DPI share one edge, which lands on one pixel at any DPI,
// so they still touch and do not overlap.
#pragma once

#include "ui/types.h"

namespace orv::ui {

// The dots per inch the layout is made for.
constexpr int kLayoutDpi = 96;

class TDpiScale {
 public:
  // A dpi of 0 or less is taken as the layout's own.
  explicit TDpiScale(int dpi = kLayoutDpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

  int Dpi() const { return dpi_; }
  // Nothing changes: positions in layout units are pixels.
  bool Unscaled() const { return dpi_ == kLayoutDpi; }

  // A coordinate in pixels, rounded to the nearest with halves away from
  // zero, so that a layout mirrored about 0 rounds the same on both sides.
  int ToDevice(int logical) const;
  // A rectangle by its edges: left' = left * s, right' = (left + width) * s.
  TRect ToDevice(const TRect& logical) const;
  // A rectangle relative to its parent, whose client area starts at
  // (parentLeft, parentTop) in the form's layout units. The edges are scaled
  // where they lie in the form, so that a control that touches another or
  // its parent's edge in another panel touches it on the screen too.
  TRect ToDeviceInParent(const TRect& logical, int parentLeft, int parentTop) const;
  // A font height as the system takes it, negative or positive; rounded as
  // coordinates are, so -11 becomes -17 at 144 DPI. A height of 0 (the
  // system's default) stays 0.
  int FontHeight(int height) const { return ToDevice(height); }

  // A position read back from the screen, to the nearest layout unit.
  int ToLogical(int device) const;
  // A size measured on the screen (a text's extent, the screen's size) in
  // the fewest layout units that still cover it once scaled again by
  // ToDevice: what was measured to fit still fits.
  int SizeToLogical(int device) const;

 private:
  int dpi_;
};

}  // namespace orv::ui
