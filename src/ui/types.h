// Value types of the GUI layer: rectangles, colours, fonts and the results a
// modal form ends with. Portable: the backends translate them.
#pragma once

#include <cstdint>
#include <string>

namespace orv::ui {

// A window of the system (an HWND on Windows), opaque to the program; 0 for
// none. Message boxes and the system's dialogs take it as their owner.
using TNativeHandle = std::uintptr_t;

struct TRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const TRect&) const = default;
};

struct TSize {
  int width = 0, height = 0;
  bool operator==(const TSize&) const = default;
};

// 0x00BBGGRR, or kSystemColor + n for the system colour n, so that package
// colours pass through unchanged.
using TColor = uint32_t;
constexpr TColor kSystemColor = 0x80000000u;
constexpr TColor kColorAppWorkspace = kSystemColor + 12;
constexpr TColor kColorWindow = kSystemColor + 5;
constexpr TColor kColorWindowText = kSystemColor + 8;
constexpr TColor kColorButtonFace = kSystemColor + 15;
constexpr TColor kColorWhite = 0x00FFFFFF;
constexpr TColor kColorBlack = 0x00000000;
constexpr bool IsSystemColor(TColor color) { return (color & kSystemColor) != 0; }

enum TFontStyle : unsigned {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};

// The system's default character set, which lets the font mapper choose.
constexpr int kDefaultCharset = 1;

// Height in the system's logical units: negative for the character height
// without the internal leading, as the windows of this program give it.
struct TFont {
  std::string face = "Tahoma";
  int height = -11;
  unsigned style = 0;
  // The text's colour (labels take it) and the character set the font must
  // cover, a number of the system's (0..255).
  TColor color = kColorWindowText;
  int charset = kDefaultCharset;
  bool operator==(const TFont&) const = default;
};

struct TPoint {
  int x = 0, y = 0;
  bool operator==(const TPoint&) const = default;
};

// How a modal run ended. The numbers are the system's dialog answers, so a
// result reads the same in a log or a debugger on either side.
enum TModalResult : int {
  kResultNone = 0,
  kResultOk = 1,
  kResultCancel = 2,
};

}  // namespace orv::ui
