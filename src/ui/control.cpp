/*
 * Implements the state every control shares: each setter stores the value and, through Changed,
 * tells the attached peer which property moved, and setters that compare first send nothing when
 * the value is the same. Form, Showing, Usable and Font walk up the parent chain, while Find and
 * FontChanged walk down the children. Add stores a child before NoteAdded reports it to the form's
 * backend.
 */
#include "ui/control.h"

#include <stdexcept>

#include "ui/backend.h"
#include "ui/form.h"

namespace orv::ui {

TControl::TControl(TControlKind kind, TControl* parent) : kind_(kind), parent_(parent) {}

TControl::~TControl() { DestroyTree(); }

// Children are popped from the back, so the last one created is destroyed first.
void TControl::DestroyTree() {
  while (!children_.empty()) children_.pop_back();
  peer_.reset();
}

TForm& TControl::Form() {
  TControl* control = this;
  while (control->parent_) control = control->parent_;
  // Add on a tree whose root is not a form throws here, after the child is already stored.
  if (control->kind_ != TControlKind::Form) throw std::logic_error("control outside a form");
  return static_cast<TForm&>(*control);
}

void TControl::NoteAdded(TControl& child) { Form().Backend().ControlAdded(child); }

TControl* TControl::Find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (TControl* found = child->Find(name)) return found;
  return nullptr;
}

void TControl::SetBounds(const TRect& bounds) {
  // Equal bounds return at once, so neither the peer nor any alignment is touched.
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Changed(TProperty::Bounds);
  AlignChildren();
  // A bottom-aligned control whose height changed makes its parent restack it with its siblings.
  if (AlignedToBottom() && parent_) parent_->AlignChildren();
}

void TControl::AlignChildren() {
  // Example: parent height 300, bottom panels of heights 20 then 30 in creation order: the first
  // gets top 280, the second top 250. Other children use no height.
  int bottom = bounds_.height;
  for (auto& child : children_) {
    if (!child->AlignedToBottom()) continue;
    bottom -= child->bounds_.height;
    const TRect place{0, bottom, bounds_.width, child->bounds_.height};
    if (place == child->bounds_) continue;
    // Stored directly rather than through SetBounds, so the parent's AlignChildren is not entered
    // again; an unchanged place sends no update.
    child->bounds_ = place;
    child->Changed(TProperty::Bounds);
  }
}

void TControl::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  // Reported as a Bounds change without comparing, since the backend sets the size that results.
  Changed(TProperty::Bounds);
}

void TControl::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed(TProperty::Text);
}

TFont TControl::Font() const {
  if (font_) return *font_;
  // With no own font anywhere up the chain, a default TFont.
  return parent_ ? parent_->Font() : TFont{};
}

namespace {

// Children that take their parent's font take its new font too.
void FontChanged(TControl& control) {
  // The recursion stops at a child with its own font, since its whole subtree keeps that font.
  if (control.Peer()) control.Peer()->Update(TProperty::Font);
  for (auto& child : control.Children())
    if (!child->HasOwnFont()) FontChanged(*child);
}

}  // namespace

void TControl::SetFont(const TFont& font) {
  font_ = font;
  FontChanged(*this);
}

void TControl::SetColor(TColor color) {
  color_ = color;
  Changed(TProperty::Color);
}

void TControl::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Changed(TProperty::Color);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(TProperty::Visible);
}

bool TControl::Showing() const {
  for (const TControl* control = this; control; control = control->parent_)
    if (!control->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(TProperty::Enabled);
}

bool TControl::Usable() const {
  for (const TControl* control = this; control; control = control->parent_)
    if (!control->enabled_) return false;
  return true;
}

void TControl::SetFocus() {
  Form().NoteFocus(this);
  Changed(TProperty::Focus);
}

void TControl::Click() {
  // An empty handler is skipped.
  if (onClick) onClick();
}

void TControl::Changed(TProperty property) {
  if (peer_) peer_->Update(property);
}

void TControl::FireChange() {
  if (onChange) onChange();
}

}  // namespace orv::ui
