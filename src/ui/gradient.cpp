/*
 * Builds a gradient's strip, one colour per pixel along the run, and the points its tile is copied
 * to. PaintGradient resolves system colours through the canvas and hands the finished gradient to
 * it to draw.
 */
#include "ui/gradient.h"

#include "ui/canvas.h"

namespace orv::ui {

namespace {

int Channel(TColor color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Signed arithmetic: a falling channel steps down, and the division truncates
// toward zero on either side.
TColor Step(TColor start, TColor end, int i, int n) {
  TColor color = 0;
  for (int shift : {0, 8, 16}) {
    const int from = Channel(start, shift), to = Channel(end, shift);
    // Worked example with from 0, to 255 and n 4: pixel 3 gets 0 + 255 * 3 / 4 = 191, and pixel 0
    // is always exactly the start.
    const int value = from + (to - from) * i / n;
    color |= static_cast<TColor>(value) << shift;
  }
  return color;
}

}  // namespace

TSize TGradient::TileSize() const { return vertical ? TSize{kTile, height} : TSize{width, kTile}; }

std::vector<TPoint> TGradient::TileOrigins() const {
  std::vector<TPoint> origins;
  const int across = vertical ? width : height;
  // For a vertical gradient 64 wide, k runs 0..2, giving origins 0, 32 and 64; the third copy lies
  // wholly outside the area.
  for (int k = 0; k <= across / kTile; ++k)
    origins.push_back(vertical ? TPoint{k * kTile, 0} : TPoint{0, k * kTile});
  return origins;
}

TGradient MakeGradient(int width, int height, bool vertical, TColor start, TColor end,
                       const std::function<TColor(TColor)>& resolve) {
  TGradient gradient{width, height, vertical, {}};
  // An empty area returns an empty strip without calling resolve.
  if (width <= 0 || height <= 0) return gradient;
  // Masking drops the top byte, so each resolved system colour becomes a plain 0x00BBGGRR value
  // before it is stepped.
  const TColor from = resolve(start) & 0x00FFFFFF, to = resolve(end) & 0x00FFFFFF;
  const int n = vertical ? height : width;
  gradient.strip.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) gradient.strip.push_back(Step(from, to, i, n));
  return gradient;
}

void PaintGradient(TCanvas& canvas, int width, int height, bool vertical, TColor start, TColor end) {
  // The same guard as MakeGradient's, so the canvas is never handed an empty gradient.
  if (width <= 0 || height <= 0) return;
  canvas.DrawGradient(
      MakeGradient(width, height, vertical, start, end, [&canvas](TColor c) { return canvas.Resolve(c); }));
}

}  // namespace orv::ui
