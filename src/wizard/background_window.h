// The full-screen background behind the wizard: a gradient or a picture, a
// title at the upper left and a subtitle at the lower right. It is made
// hidden when the program starts and shown, when the package asks for it,
// just before the wizard; it then keeps the wizard in front (a click on it
// brings the wizard back) and follows the wizard when it is minimised.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/run_context.h"
#include "ui/backend.h"
#include "ui/bitmap.h"
#include "ui/form.h"

namespace orv {

// Where the subtitle goes: its right and bottom edges 8 pixels inside the
// screen's, which puts a subtitle wider than the screen at a negative left.
ui::TPoint SubtitlePlace(ui::TSize screen, ui::TSize text);

// A font of the background's texts as the package gives it: the style bits
// 1 bold, 2 italic, 4 underline, 8 strike-out; a character set outside
// 0..255 is the default set.
ui::TFont BackgroundFont(int height, std::string face, ui::TColor color, int32_t charset, int32_t style);

class TBackgroundWindow {
 public:
  explicit TBackgroundWindow(ui::TBackend& backend);
  TBackgroundWindow(const TBackgroundWindow&) = delete;
  TBackgroundWindow& operator=(const TBackgroundWindow&) = delete;

  ui::TForm& Form() { return form_; }
  ui::TLabel& Title() { return title_; }
  ui::TLabel& Subtitle() { return subtitle_; }
  ui::TPaintBox& Backdrop() { return backdrop_; }

  void SetCaption(const std::string& caption) { form_.SetText(caption); }
  // Covers the screen with the package's background, unless the package
  // does not ask for one or the setup is silent: then it stays hidden.
  void Prepare(TRunContext& state);
  // The wizard was minimised: the background goes with it.
  void WizardMinimised();
  // The wizard was restored, or the application activated while the
  // background was hidden: it comes back, with the wizard in front.
  void WizardRestored();
  // The setup is ending: hidden for good, whatever happens after.
  void HideForGood();

  // Brings the wizard in front; none before the wizard exists.
  std::function<void()> onBringWizardToFront;

 private:
  void PaintBackdrop(ui::TCanvas& canvas);
  void BringWizardToFront();

  ui::TForm form_;
  ui::TLabel& title_;
  ui::TLabel& subtitle_;
  ui::TPaintBox& backdrop_;
  bool wanted_ = false;  // the package asks for it, and the setup is not silent
  bool ended_ = false;
  // What the backdrop shows: a gradient, or a picture stretched or tiled.
  struct TLook {
    bool gradient = true;
    bool vertical = true;
    ui::TColor from = 0, to = 0;
    bool stretched = false;
    ui::TBitmap picture;
  } look_;
};

}  // namespace orv
