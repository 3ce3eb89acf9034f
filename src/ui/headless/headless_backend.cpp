#include "ui/headless/headless_backend.h"

#include <stdexcept>

namespace orv::ui::headless {

namespace {

// Both are needed: a shown but disabled control refuses input, and so does an enabled hidden one.
bool TakesInput(const TControl& control) { return control.Showing() && control.Usable(); }

}  // namespace

void THeadlessBackend::RunModal(TForm& form) {
  // Counted before the checks, so a run that throws still counts.
  ++modalRuns;
  // A copy, so that the user may set up the next modal run from inside this one.
  const auto user = onModal;
  if (!user) throw std::logic_error("no user for the modal form \"" + form.Text() + "\"");
  user(form);
  if (form.InModalRun())
    throw std::logic_error("modal form \"" + form.Text() + "\" still open after the user left it");
}

// Removes every entry for the form, including duplicates left by Realise, which appends without
// checking.
void THeadlessBackend::Forget(TForm& form) { std::erase(forms, &form); }

TForm* THeadlessBackend::FindForm(const std::string& name) const {
  // Searches in first-shown order, so with two forms of one name the earlier one wins.
  for (TForm* form : forms)
    if (form->Name() == name) return form;
  return nullptr;
}

TNativeHandle THeadlessBackend::Handle(const TControl& control) const {
  // The control's address is the handle, so it is distinct among living controls and stays fixed
  // while the control lives.
  return reinterpret_cast<TNativeHandle>(&control);
}

bool Tick(TTimer& timer) {
  // A disabled timer runs nothing; an enabled one without a handler still reports that it ticked.
  if (!timer.Enabled()) return false;
  if (timer.onTimer) timer.onTimer();
  return true;
}

bool Click(TControl& control) {
  if (!TakesInput(control)) return false;
  control.Click();
  return true;
}

bool PressEnter(TForm& form) {
  if (!form.Showing()) return false;
  TButton* button = form.DefaultButton();
  // Without a default button Enter returns false; with one, Click still checks that button's own
  // state.
  return button && Click(*button);
}

bool PressEscape(TForm& form) {
  if (!form.Showing()) return false;
  TButton* button = form.CancelButton();
  return button && Click(*button);
}

// Short-circuits, so Close is never asked of a hidden form.
bool PressCloseButton(TForm& form) { return form.Showing() && form.Close(); }

bool Pick(TItemList& list, int index) {
  // With three items only indexes 0..2 are stored; anything else changes nothing.
  if (!TakesInput(list) || index < 0 || index >= static_cast<int>(list.Items().size())) return false;
  list.StoreUserPick(index);
  return true;
}

bool Type(TEdit& edit, const std::string& text) {
  // A read-only edit refuses typing as a disabled one does; the text replaces the whole content.
  if (!TakesInput(edit) || (edit.Options() & kEditReadOnly)) return false;
  edit.SetText(text);
  return true;
}

namespace {

// Only kind and rect are set; other fields keep their defaults, so tests compare them as zero or
// empty.
TPaintCall Call(TPaintCall::TKind kind, const TRect& rect) {
  TPaintCall call;
  call.kind = kind;
  call.rect = rect;
  return call;
}

}  // namespace

void TRecordingCanvas::FillRect(const TRect& rect, TColor color) {
  TPaintCall call = Call(TPaintCall::FillRect, rect);
  call.color = color;
  calls.push_back(call);
}

void TRecordingCanvas::DrawProgramIcon(int x, int y) {
  calls.push_back(Call(TPaintCall::ProgramIcon, {x, y, kIconSize, kIconSize}));
}

void TRecordingCanvas::DrawBitmap(const TBitmap& bitmap, int x, int y,
                                  const TTransparency& transparency) {
  if (bitmap.Empty()) return;
  TPaintCall call = Call(TPaintCall::Bitmap, {x, y, bitmap.Width(), bitmap.Height()});
  call.transparency = transparency;
  calls.push_back(call);
}

void TRecordingCanvas::StretchBitmap(const TBitmap& bitmap, const TRect& rect) {
  if (bitmap.Empty()) return;
  TPaintCall call = Call(TPaintCall::StretchedBitmap, rect);
  call.picture = {bitmap.Width(), bitmap.Height()};
  calls.push_back(call);
}

void TRecordingCanvas::TileBitmap(const TBitmap& bitmap, const TRect& rect) {
  if (bitmap.Empty()) return;
  TPaintCall call = Call(TPaintCall::TiledBitmap, rect);
  call.picture = {bitmap.Width(), bitmap.Height()};
  calls.push_back(call);
}

void TRecordingCanvas::DrawGradient(const TGradient& gradient) {
  // The gradient is stored whole, so tests can compare its strip and not just its area.
  TPaintCall call = Call(TPaintCall::Gradient, {0, 0, gradient.width, gradient.height});
  call.gradient = gradient;
  calls.push_back(call);
}

TColor SystemColorValue(TColor color) {
  if (!IsSystemColor(color)) return color;
  switch (color) {
    case kColorWindow: return 0xFFFFFF;
    case kColorWindowText: return 0x000000;
    case kColorAppWorkspace: return 0xABABAB;
    case kColorButtonFace: return 0xF0F0F0;
    default: return 0;
  }
}

std::vector<TPaintCall> Paint(TPaintBox& box) {
  // The canvas takes the box's size, so Width and Height inside the paint handler match its
  // bounds.
  TRecordingCanvas canvas(box.Bounds().width, box.Bounds().height);
  box.Paint(canvas);
  return canvas.calls;
}

}  // namespace orv::ui::headless
