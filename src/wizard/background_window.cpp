/*
 * Builds and runs the full-screen window behind the wizard. The constructor adds two auto-sized
 * transparent labels and then a cached paint box beneath them, routes painting to PaintBackdrop,
 * and routes a mouse-down on any of the four controls to the wizard callback. Prepare reads the
 * package settings into look_, sizes the window and backdrop to the screen, sets the texts and
 * fonts, and only then moves the subtitle by its measured size. The wizard's minimise and restore
 * calls later hide and show the window, and ended_ keeps it hidden after HideForGood.
 */
#include "wizard/background_window.h"

#include <vector>

#include "engine/macros.h"
#include "format/setting_names.h"
#include "ui/gradient.h"
#include "wizard/work_file_reader.h"

namespace orv {

namespace {

// The picture's item kind, which the start-up writes as a work file.
constexpr int kPictureKind = 6;
// The title stays at (16, 16); the subtitle starts at (16, 79) until Prepare moves it to the lower
// right.
constexpr int kTextLeft = 16, kTitleTop = 16, kSubtitleTop = 79;
constexpr int kCornerGap = 8;
constexpr int32_t kLargestCharset = 255;
// Every style bit outside these four is dropped.
constexpr unsigned kStyleBits = ui::kFontBold | ui::kFontItalic | ui::kFontUnderline | ui::kFontStrikeOut;

// The zero size is a placeholder: with auto-size on, the label's size follows its text and font.
ui::TLabel& AddText(ui::TForm& form, const char* name, int top) {
  auto& label = form.Add<ui::TLabel>();
  label.SetName(name);
  label.SetBounds(kTextLeft, top, 0, 0);
  label.SetAutoSize(true);
  label.SetTransparent(true);
  return label;
}

// Created after the texts, so that it lies beneath them.
ui::TPaintBox& AddBackdrop(ui::TForm& form) {
  auto& box = form.Add<ui::TPaintBox>();
  box.SetName("backdrop");
  box.SetCached(true);
  return box;
}

}  // namespace

// A 1920x1080 screen and a 300x40 subtitle give (1920-300-8, 1080-40-8) = (1612, 1032).
ui::TPoint SubtitlePlace(ui::TSize screen, ui::TSize text) {
  return {screen.width - text.width - kCornerGap, screen.height - text.height - kCornerGap};
}

ui::TFont BackgroundFont(int height, std::string face, ui::TColor color, int32_t charset, int32_t style) {
  ui::TFont font;
  font.face = std::move(face);
  font.height = height;
  font.color = color;
  // A set of 300 or -1 becomes the default set; 0 to 255 is kept as given.
  font.charset = charset >= 0 && charset <= kLargestCharset ? charset : ui::kDefaultCharset;
  font.style = static_cast<unsigned>(style) & kStyleBits;
  return font;
}

// Members are initialised in declaration order, so form_ exists before the controls added to it
// and referenced by title_, subtitle_ and backdrop_.
TBackgroundWindow::TBackgroundWindow(ui::TBackend& backend)
    : form_(backend, ui::TForm::Backdrop),
      title_(AddText(form_, "backgroundTitle", kTitleTop)),
      subtitle_(AddText(form_, "backgroundSubtitle", kSubtitleTop)),
      backdrop_(AddBackdrop(form_)) {
  form_.SetName("background");
  form_.SetText("Orvanta");
  form_.SetCentred(false);
  // The lambdas capture this; copying is deleted, so the captured pointer keeps naming this
  // window.
  backdrop_.onPaint = [this](ui::TCanvas& canvas) { PaintBackdrop(canvas); };
  for (ui::TControl* control : {static_cast<ui::TControl*>(&form_), static_cast<ui::TControl*>(&title_),
                                static_cast<ui::TControl*>(&subtitle_), static_cast<ui::TControl*>(&backdrop_)})
    control->onMouseDown = [this] { BringWizardToFront(); };
}

void TBackgroundWindow::Prepare(TRunContext& state) {
  const TSettings& s = state.record.settings;
  // When the window is not wanted, nothing else is read and the window just stays hidden.
  wanted_ = s.Flag(setting::BackgroundShown) && !state.startup.silent;
  if (!wanted_) {
    form_.Hide();
    return;
  }
  look_.gradient = s.Flag(setting::BackgroundGradient);
  // Vertical unless the package asks for a horizontal gradient.
  look_.vertical = !s.Flag(setting::BackgroundHorizontal);
  look_.from = static_cast<ui::TColor>(s.Integer(setting::BackgroundColour1));
  look_.to = static_cast<ui::TColor>(s.Integer(setting::BackgroundColour2));
  look_.stretched = s.Flag(setting::BackgroundStretched);
  // A missing or unreadable picture shows nothing, without a word.
  if (!look_.gradient) {
    const std::string file = ReadShownFile(state.os.files, state.workFolder.WorkFile(kPictureKind));
    look_.picture = ui::TBitmap(std::vector<uint8_t>(file.begin(), file.end()));
  }
  // Owned by the application's window, the background has no taskbar
  // button of its own.
  form_.SetOwner(state.os.process.ApplicationWindow());
  const ui::TSize screen = form_.Backend().ScreenSize();
  form_.SetBounds(0, 0, screen.width, screen.height);
  backdrop_.SetBounds(0, 0, screen.width, screen.height);
  // The backdrop is cached, so it is invalidated to repaint with the new look and size.
  backdrop_.Invalidate();
  form_.Show();
  form_.BringToFront();
  title_.SetText(ExpandMacros(state, s.Text(setting::BackgroundTitle)));
  subtitle_.SetText(ExpandMacros(state, s.Text(setting::BackgroundSubtitle)));
  title_.SetFont(BackgroundFont(s.Integer(setting::BackgroundTitleHeight), s.Text(setting::BackgroundTitleFace),
                                static_cast<ui::TColor>(s.Integer(setting::BackgroundTitleColour)),
                                s.Integer(setting::BackgroundTitleCharset), s.Integer(setting::BackgroundTitleStyle)));
  subtitle_.SetFont(BackgroundFont(
      s.Integer(setting::BackgroundSubtitleHeight), s.Text(setting::BackgroundSubtitleFace),
      static_cast<ui::TColor>(s.Integer(setting::BackgroundSubtitleColour)),
      s.Integer(setting::BackgroundSubtitleCharset), s.Integer(setting::BackgroundSubtitleStyle)));
  // The bounds are read after SetText and SetFont, because with auto-size the subtitle's size
  // depends on both; reading them earlier would place it by a stale size.
  const ui::TRect& text = subtitle_.Bounds();
  const ui::TPoint place = SubtitlePlace(screen, {text.width, text.height});
  subtitle_.SetPosition(place.x, place.y);
  // The background has just come to the front, so the wizard is brought back above it.
  BringWizardToFront();
}

// The backdrop is a gradient in the two colours, or else the picture stretched over the whole area
// or tiled from its top-left corner.
void TBackgroundWindow::PaintBackdrop(ui::TCanvas& canvas) {
  const int width = canvas.Width(), height = canvas.Height();
  if (look_.gradient)
    ui::PaintGradient(canvas, width, height, look_.vertical, look_.from, look_.to);
  else if (look_.stretched)
    canvas.StretchBitmap(look_.picture, {0, 0, width, height});
  else
    canvas.TileBitmap(look_.picture, {0, 0, width, height});
}

void TBackgroundWindow::WizardMinimised() { form_.Hide(); }

void TBackgroundWindow::WizardRestored() {
  // A restore never shows a background that was not wanted or that has ended.
  if (!wanted_ || ended_) return;
  form_.Show();
  BringWizardToFront();
}

void TBackgroundWindow::HideForGood() {
  // Setting ended_ first makes any later WizardRestored return without showing the window.
  ended_ = true;
  form_.Hide();
}

void TBackgroundWindow::BringWizardToFront() {
  // The callback may still be empty before the wizard exists, and then a click does nothing.
  if (onBringWizardToFront) onBringWizardToFront();
}

}  // namespace orv
