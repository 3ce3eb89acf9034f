// The two-colour gradient the header and the full-screen background share.
// It is computed on a strip one pixel thick, widened to a 32-pixel tile by one
// halftone stretch and copied across the area: a full-screen background costs
// as much as its long side, not its area, and nothing is kept between paints.
#pragma once

#include <functional>
#include <vector>

#include "ui/types.h"

namespace orv::ui {

class TCanvas;

struct TGradient {
  static constexpr int kTile = 32;

  int width = 0, height = 0;  // the area, from (0, 0)
  bool vertical = false;      // top to bottom; else left to right
  // One colour (0x00BBGGRR, system colours resolved) per pixel along the
  // run: height pixels when vertical, width otherwise.
  std::vector<TColor> strip;

  // The tile: the strip widened to kTile pixels across the run.
  TSize TileSize() const;
  // Where the tile is copied: every kTile pixels across the run, from 0 up
  // to and including the area's size div kTile; the last copy may reach
  // beyond the area, which the surface cuts off.
  std::vector<TPoint> TileOrigins() const;
  bool operator==(const TGradient&) const = default;
};

// The gradient from start to end over width x height. Each channel of pixel
// i of n steps is start + (end - start) * i / n with the division truncating
// toward zero, so the last pixel stays one step short of the end colour.
// resolve turns a system colour into its current value.
TGradient MakeGradient(int width, int height, bool vertical, TColor start, TColor end,
                       const std::function<TColor(TColor)>& resolve);

// Paints the gradient onto the canvas from (0, 0); an empty area paints
// nothing.
void PaintGradient(TCanvas& canvas, int width, int height, bool vertical, TColor start, TColor end);

}  // namespace orv::ui
