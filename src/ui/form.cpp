#include "ui/form.h"

#include <stdexcept>

#include "ui/backend.h"

namespace orv::ui {

namespace {

// The first button of the subtree with the role that can take a click now.
TButton* UsableButton(TControl& control, bool (TButton::*role)() const) {
  for (auto& child : control.Children()) {
    if (child->Kind() == TControlKind::Button) {
      auto& button = static_cast<TButton&>(*child);
      if ((button.*role)() && button.Showing() && button.Usable()) return &button;
    }
    if (TButton* found = UsableButton(*child, role)) return found;
  }
  return nullptr;
}

}  // namespace

TForm::TForm(TBackend& backend, TStyle style) : TControl(TControlKind::Form, nullptr), backend_(backend), style_(style) {
  StartHidden();
}

// The windows go first: while they are destroyed, the system may still ask
// the form's handlers, which must be there to answer.
TForm::~TForm() {
  DestroyTree();
  backend_.Forget(*this);
}

void TForm::SetVisible(bool visible) {
  if (visible && !Peer()) backend_.Realise(*this);
  TControl::SetVisible(visible);
}

int TForm::ShowModal() {
  if (inModalRun_) throw std::logic_error("form is already in a modal run");
  modalResult_ = kResultNone;
  inModalRun_ = true;
  try {
    Show();
    backend_.RunModal(*this);
  } catch (...) {
    inModalRun_ = false;
    Hide();
    throw;
  }
  inModalRun_ = false;
  Hide();
  return modalResult_;
}

bool TForm::Close() {
  if (onCloseQuery && !onCloseQuery()) return false;
  if (modalResult_ == kResultNone) modalResult_ = kResultCancel;
  inModalRun_ = false;
  Hide();
  return true;
}

TNativeHandle TForm::Handle() const { return backend_.Handle(*this); }

TTimer& TForm::AddTimer(unsigned interval) {
  timers_.push_back(std::make_unique<TTimer>(*this, static_cast<int>(timers_.size()) + 1));
  timers_.back()->SetInterval(interval);
  return *timers_.back();
}

TButton* TForm::DefaultButton() { return UsableButton(*this, &TButton::IsDefault); }

TButton* TForm::CancelButton() { return UsableButton(*this, &TButton::IsCancel); }

}  // namespace orv::ui
