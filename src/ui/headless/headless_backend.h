// The headless backend: forms stay plain objects, and a test stands in for
// the user, clicking, typing and closing through the functions below, with
// the same rules a real window would apply (a hidden or disabled control
// takes no input).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/canvas.h"

namespace orv::ui::headless {

class THeadlessBackend : public TBackend {
 public:
  void ControlAdded(TControl&) override {}
  void Realise(TForm& form) override { forms.push_back(&form); }
  void Forget(TForm& form) override;
  // Hands the form to onModal, the test's stand-in for the user. A form still
  // open afterwards would wait for ever on a real screen; here it is a fault
  // of the test or of the form, and throws.
  void RunModal(TForm& form) override;

  std::function<void(TForm&)> onModal;
  // Stands in for the user while the program's loop runs; the loop ends
  // when it returns (at once when there is none).
  void RunMessageLoop() override {
    if (onMessageLoop) onMessageLoop();
  }
  std::function<void()> onMessageLoop;
  // Stands in for the user between two steps of long work, acting through
  // the functions below; nothing happens when there is none. What a handler
  // throws comes out of the call, as it does on a real screen.
  void PumpPendingMessages() override {
    if (onPump) onPump();
  }
  std::function<void()> onPump;
  // How many modal runs there were.
  int modalRuns = 0;
  // The forms shown so far that still exist, in the order first shown.
  std::vector<TForm*> forms;
  // The existing form of that name; nullptr when there is none.
  TForm* FindForm(const std::string& name) const;

  // A made-up handle per control, the same for the control's whole life, so
  // that tests can tell which window owned a message box.
  TNativeHandle Handle(const TControl& control) const override;
  void TimerChanged(TForm&, TTimer&) override {}
  // The screen a test pretends to have, in layout units.
  TSize ScreenSize() const override { return screenSize; }
  TSize screenSize{1024, 768};
};

// Runs the timer's handler as its interval passing would, when it is
// enabled; true when it ran.
bool Tick(TTimer& timer);

// The user's actions. Each returns false, and changes nothing, when a user
// could not do it: the control or its form is hidden, or it is disabled.
bool Click(TControl& control);
// Enter and Escape click the form's default and cancel buttons.
bool PressEnter(TForm& form);
bool PressEscape(TForm& form);
// The caption bar's close button; true when the form agreed to close.
bool PressCloseButton(TForm& form);
bool Pick(TItemList& list, int index);
bool Type(TEdit& edit, const std::string& text);

// One drawing operation of a paint handler.
struct TPaintCall {
  enum TKind { FillRect, ProgramIcon, Bitmap, StretchedBitmap, TiledBitmap, Gradient };
  TKind kind = FillRect;
  TRect rect;  // where it went; a bitmap's or icon's own size
  TColor color = 0;
  TTransparency transparency;
  TGradient gradient;
  // The picture's own size, for the pictures drawn into a rectangle.
  TSize picture;
  bool operator==(const TPaintCall&) const = default;
};

// The system's standard icon size, which the recorded icon takes.
constexpr int kIconSize = 32;

// The system colours as the recording canvas resolves them: the values of a
// fresh system's standard scheme for the colours the program uses, black for
// the rest.
TColor SystemColorValue(TColor color);

class TRecordingCanvas : public TCanvas {
 public:
  TRecordingCanvas(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(const TRect& rect, TColor color) override;
  void DrawProgramIcon(int x, int y) override;
  void DrawBitmap(const TBitmap& bitmap, int x, int y, const TTransparency& transparency) override;
  void StretchBitmap(const TBitmap& bitmap, const TRect& rect) override;
  void TileBitmap(const TBitmap& bitmap, const TRect& rect) override;
  void DrawGradient(const TGradient& gradient) override;
  TColor Resolve(TColor color) const override { return SystemColorValue(color); }

  std::vector<TPaintCall> calls;

 private:
  int width_, height_;
};

// Paints the box as the screen would, and returns what it drew.
std::vector<TPaintCall> Paint(TPaintBox& box);

}  // namespace orv::ui::headless
