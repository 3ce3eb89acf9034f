#include "ui/headless/headless_backend.h"

#include <stdexcept>

namespace orv::ui::headless {

namespace {

bool TakesInput(const TControl& control) { return control.Showing() && control.Usable(); }

}  // namespace

void THeadlessBackend::RunModal(TForm& form) {
  ++modalRuns;
  // A copy, so that the user may set up the next modal run from inside this one.
  const auto user = onModal;
  if (!user) throw std::logic_error("no user for the modal form \"" + form.Text() + "\"");
  user(form);
  if (form.InModalRun())
    throw std::logic_error("modal form \"" + form.Text() + "\" still open after the user left it");
}

void THeadlessBackend::Forget(TForm& form) { std::erase(forms, &form); }

TForm* THeadlessBackend::FindForm(const std::string& name) const {
  for (TForm* form : forms)
    if (form->Name() == name) return form;
  return nullptr;
}

TNativeHandle THeadlessBackend::Handle(const TControl& control) const {
  return reinterpret_cast<TNativeHandle>(&control);
}

bool Tick(TTimer& timer) {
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
  return button && Click(*button);
}

bool PressEscape(TForm& form) {
  if (!form.Showing()) return false;
  TButton* button = form.CancelButton();
  return button && Click(*button);
}

bool PressCloseButton(TForm& form) { return form.Showing() && form.Close(); }

bool Pick(TItemList& list, int index) {
  if (!TakesInput(list) || index < 0 || index >= static_cast<int>(list.Items().size())) return false;
  list.StoreUserPick(index);
  return true;
}

bool Type(TEdit& edit, const std::string& text) {
  if (!TakesInput(edit) || (edit.Options() & kEditReadOnly)) return false;
  edit.SetText(text);
  return true;
}

void TRecordingCanvas::FillRect(const TRect& rect, TColor color) {
  calls.push_back({TPaintCall::FillRect, rect, color, {}});
}

void TRecordingCanvas::DrawProgramIcon(int x, int y) {
  calls.push_back({TPaintCall::ProgramIcon, {x, y, kIconSize, kIconSize}, 0, {}});
}

void TRecordingCanvas::DrawBitmap(const TBitmap& bitmap, int x, int y,
                                  const TTransparency& transparency) {
  if (bitmap.Empty()) return;
  calls.push_back({TPaintCall::Bitmap, {x, y, bitmap.Width(), bitmap.Height()}, 0, transparency});
}

std::vector<TPaintCall> Paint(TPaintBox& box) {
  TRecordingCanvas canvas(box.Bounds().width, box.Bounds().height);
  box.Paint(canvas);
  return canvas.calls;
}

}  // namespace orv::ui::headless
