// The Win32 backend: forms and controls become windows, created with the A
// functions when a form is first shown, and a modal run is a message loop of
// its own that gives the dialog keys to the form.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "base/win32/windows_api.h"
#include "ui/backend.h"
#include "ui/dpi_scale.h"
#include "ui/win32/gdi.h"

namespace orv::ui::win32 {

class TWin32Backend : public TBackend {
 public:
  // Lays the forms out for the screen's dots per inch, or for dpi when it is
  // given (a test's screen of another density).
  explicit TWin32Backend(int dpi = 0);
  // Forms made with the backend go first: their windows use its fonts.
  ~TWin32Backend() override;
  TWin32Backend(const TWin32Backend&) = delete;
  TWin32Backend& operator=(const TWin32Backend&) = delete;

  void ControlAdded(TControl& control) override;
  void Realise(TForm& form) override;
  // Disables the thread's other windows while the form runs, and rethrows an
  // exception that a handler raised meanwhile.
  void RunModal(TForm& form) override;
  // Ends when the system's quit request arrives.
  void RunMessageLoop() override;
  // Leaves the quit request for the loop that runs later.
  void PumpPendingMessages() override;
  TNativeHandle Handle(const TControl& control) const override;
  void TimerChanged(TForm& form, TTimer& timer) override;
  TSize ScreenSize() const override;

  // The window realising a control, or 0 before the control is real.
  static HWND WindowOf(const TControl& control);

  // From the layout's units to the screen's pixels.
  const TDpiScale& Scale() const { return scale_; }

  // Shared by every window that uses them, and freed with the backend.
  HFONT FontOf(const TFont& font);
  // The height of a line of text in the font at 96 DPI, in layout units;
  // measured once per font.
  int LayoutLineHeight(const TFont& font);
  HBRUSH BrushOf(TColor color);
  // Each form numbers its controls in the order they are made, so that a
  // control's number is its place in the form's building order whatever
  // other forms were made before.
  int NextId(const TForm& form) {
    auto [at, added] = nextIds_.try_emplace(&form, kFirstId);
    return at->second++;
  }
  void Forget(TForm& form) override { nextIds_.erase(&form); }
  // The rich edit's window class lives in a system library, loaded on first use.
  void LoadRichEdit();

 private:
  void RealiseTree(TControl& control, HWND parent);

  std::vector<std::pair<TFont, TGdiObject>> fonts_;
  std::vector<std::pair<TFont, int>> lineHeights_;
  std::vector<std::pair<TColor, TGdiObject>> brushes_;
  TDpiScale scale_;
  HMODULE richEdit_ = nullptr;
  static constexpr int kFirstId = 100;  // clear of the dialog commands OK (1) and Cancel (2)
  std::map<const TForm*, int> nextIds_;
};

// Lets a message loop give dialog keys (Tab, arrows, Enter, Escape) to the
// form of the window they are meant for; true when the form took the message.
bool TranslateDialogKeys(MSG& message);
// Delivers one message as every loop of the program should: dialog keys to
// their form, the rest to its window; then rethrows an exception that a
// handler raised meanwhile.
void DeliverMessage(MSG& message);

}  // namespace orv::ui::win32
