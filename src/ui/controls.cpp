/*
 * Gives each control kind its starting size, tab stop and setters for its own state, each telling
 * the peer through Changed as the base class does. Edits and item lists separate the program's
 * changes from the user's: program setters update the peer, while StoreUserText and StoreUserPick
 * only store the value and raise the change event.
 */
#include "ui/controls.h"

#include <algorithm>

namespace orv::ui {

namespace {

// The sizes a control has until the program gives it one.
constexpr int kButtonWidth = 75, kButtonHeight = 23;
constexpr int kCheckWidth = 97, kCheckHeight = 17;
constexpr int kEditWidth = 121, kEditHeight = 21;
constexpr int kComboWidth = 145, kComboHeight = 21;

}  // namespace

void TLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  Changed(TProperty::Text);
}

TButton::TButton(TControl* parent) : TControl(TControlKind::Button, parent) {
  // The size is stored silently: in the constructor no peer is attached yet.
  StoreBounds({0, 0, kButtonWidth, kButtonHeight});
  SetTabStop(true);
}

void TButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  Changed(TProperty::Style);
}

void TCheckControl::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(TProperty::Checked);
}

TCheckBox::TCheckBox(TControl* parent) : TCheckControl(TControlKind::CheckBox, parent) {
  StoreBounds({0, 0, kCheckWidth, kCheckHeight});
  SetTabStop(true);
}

void TCheckBox::Click() {
  // Toggled before the click event, so onClick sees the new state.
  SetChecked(!Checked());
  TCheckControl::Click();
}

TRadioButton::TRadioButton(TControl* parent) : TCheckControl(TControlKind::RadioButton, parent) {
  StoreBounds({0, 0, kCheckWidth, kCheckHeight});
  SetTabStop(true);
}

void TPanel::SetAlign(TAlign align) {
  align_ = align;
  // Switching back to NoAlign leaves the panel where it was, since alignment skips it.
  if (Parent()) Parent()->AlignChildren();
}

TEdit::TEdit(TControlKind kind, TControl* parent) : TControl(kind, parent) {
  StoreBounds({0, 0, kEditWidth, kEditHeight});
  SetTabStop(true);
}

void TEdit::SetText(std::string text) {
  // The check before the base setter stops FireChange for unchanged text.
  if (text == Text()) return;
  TControl::SetText(std::move(text));
  FireChange();
}

void TEdit::SetOptions(unsigned options) {
  if (options == options_) return;
  options_ = options;
  Changed(TProperty::Style);
}

void TEdit::SetBordered(bool bordered) {
  if (bordered == bordered_) return;
  bordered_ = bordered;
  Changed(TProperty::Style);
}

void TEdit::StoreUserText(std::string text) {
  if (text == Text()) return;
  // No Changed: the peer that reported the text already shows it.
  StoreText(std::move(text));
  FireChange();
}

TRichEdit::TRichEdit(TControl* parent) : TEdit(TControlKind::RichEdit, parent) {}

void TRichEdit::SetText(std::string rtf) { SetDocument(rtf, false); }

void TRichEdit::SetPlainText(std::string text) { SetDocument(text, true); }

// A change of kind alone is a change too: the same text reads differently.
void TRichEdit::SetDocument(const std::string& text, bool plain) {
  // Example: "x" set as RTF, then the same "x" as plain text: the text is unchanged but the kind
  // differs, so only Text goes to the peer and no change event is raised.
  const bool kindChanged = plain != plain_;
  plain_ = plain;
  if (text != Text()) {
    TEdit::SetText(text);
  } else if (kindChanged) {
    Changed(TProperty::Text);
  }
}

void TItemList::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Changed(TProperty::Items);
}

void TItemList::ClearItems() {
  items_.clear();
  // Reset to -1 so that CurrentItem never indexes the emptied list.
  itemIndex_ = -1;
  Changed(TProperty::Items);
}

void TItemList::SetItemIndex(int index) {
  // Out of range, such as 5 in a list of 3 or -2, becomes -1: no item is current.
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed(TProperty::ItemIndex);
}

std::string TItemList::CurrentItem() const {
  return itemIndex_ >= 0 ? items_[static_cast<size_t>(itemIndex_)] : std::string();
}

void TItemList::StoreUserPick(int index) {
  // Unlike SetItemIndex, the event is raised even for the same index, and the peer is not told.
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  itemIndex_ = index;
  FireChange();
}

TComboList::TComboList(TControl* parent) : TItemList(TControlKind::ComboList, parent) {
  StoreBounds({0, 0, kComboWidth, kComboHeight});
  SetTabStop(true);
}

TListView::TListView(TControl* parent) : TItemList(TControlKind::ListView, parent) {
  SetTabStop(true);
}

void TListView::SetTextColor(TColor color) {
  textColor_ = color;
  Changed(TProperty::Color);
}

void TProgressBar::SetRange(int min, int max) {
  min_ = min;
  // A max below the min collapses the range: SetRange(10, 5) gives 10..10 and progress 10.
  max_ = std::max(min, max);
  progress_ = std::clamp(progress_, min_, max_);
  Changed(TProperty::Progress);
}

void TProgressBar::SetProgress(int progress) {
  // Clamped before comparing, so SetProgress(150) at 100 on 0..100 does nothing.
  progress = std::clamp(progress, min_, max_);
  if (progress == progress_) return;
  progress_ = progress;
  Changed(TProperty::Progress);
}

void TPaintBox::Paint(TCanvas& canvas) {
  if (onPaint) onPaint(canvas);
}

}  // namespace orv::ui
