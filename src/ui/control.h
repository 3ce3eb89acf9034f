// A control as a portable object: the state the program sets and reads, its
// place in the tree of a form, and its events. A backend mirrors the state in
// a real window through the control's peer and reports the user's changes
// back, so that the program never needs to know which backend runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace orv::ui {

enum class TControlKind {
  Form,
  Label,
  Button,
  CheckBox,
  RadioButton,
  GroupBox,
  Panel,
  Edit,
  RichEdit,
  ComboList,  // a drop-down list the user picks from and cannot type into
  ListView,
  ProgressBar,
  PaintBox,
};

// What changed, so that a peer updates only that.
enum class TProperty {
  Bounds,
  Text,
  Font,
  Color,
  Visible,
  Enabled,
  Checked,
  Items,
  ItemIndex,
  Progress,
  Style,  // a look that is not a property of its own, such as the default button's frame
  Repaint,
  Focus,
  Front,  // a form brought in front of the other windows
};

// A backend's counterpart of one control, such as a window. It goes with its
// control.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  virtual void Update(TProperty property) = 0;
};

class TForm;

class TControl {
 public:
  TControl(TControlKind kind, TControl* parent);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControlKind Kind() const { return kind_; }
  TControl* Parent() const { return parent_; }
  TForm& Form();
  const std::vector<std::unique_ptr<TControl>>& Children() const { return children_; }

  // Creates a control of type T as the last child of this one; the child
  // lives as long as its parent. Creation order is the tab order.
  template <class T, class... TArgs>
  T& Add(TArgs&&... args) {
    auto child = std::make_unique<T>(this, std::forward<TArgs>(args)...);
    T& added = *child;
    children_.push_back(std::move(child));
    NoteAdded(added);
    return added;
  }

  // A name for tests and for finding a control in a built form; not shown.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The first control of this subtree with the name, this one included.
  TControl* Find(const std::string& name);

  // Position relative to the parent's client area, and size.
  const TRect& Bounds() const { return bounds_; }
  void SetBounds(const TRect& bounds);
  void SetBounds(int left, int top, int width, int height) { SetBounds({left, top, width, height}); }
  void SetPosition(int left, int top) { SetBounds({left, top, bounds_.width, bounds_.height}); }
  void SetSize(int width, int height) { SetBounds({bounds_.left, bounds_.top, width, height}); }
  // Sizes the control to its text (labels, check boxes, radio buttons); the
  // backend that can measure text sets the size.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  // The caption of buttons, labels, boxes and forms; the text of edits.
  const std::string& Text() const { return text_; }
  virtual void SetText(std::string text);

  // The control's own font, else its parent's.
  TFont Font() const;
  bool HasOwnFont() const { return font_.has_value(); }
  void SetFont(const TFont& font);

  // The background colour; none means the kind's usual one.
  std::optional<TColor> Color() const { return color_; }
  void SetColor(TColor color);
  // Paints no background of its own: the parent shows through.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  // Paints through a memory image, so that a parent full of transparent
  // children does not flicker.
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool doubleBuffered) { doubleBuffered_ = doubleBuffered; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to the form.
  bool Showing() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and so are all its parents: only then does it take input.
  bool Usable() const;

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

  // Gives the control the keyboard focus; its form remembers it.
  void SetFocus();

  // Places the children aligned to the bottom edge, in creation order from
  // the bottom up, over the full width.
  void AlignChildren();

  // Asks for the control to be painted again.
  void Invalidate() { Changed(TProperty::Repaint); }

  // A click by the user or the program: what the kind does on a click (a
  // check box toggles), then the click event.
  virtual void Click();

  std::function<void()> onClick;
  std::function<void()> onChange;
  // Any mouse button pressed on the control, or a double-click; set before
  // the control's form is first shown.
  std::function<void()> onMouseDown;

  // For backends: the peer mirroring this control, and the user's changes,
  // stored without being sent back to the peer that reported them.
  TControlPeer* Peer() const { return peer_.get(); }
  void AttachPeer(std::unique_ptr<TControlPeer> peer) { peer_ = std::move(peer); }
  void StoreBounds(const TRect& bounds) { bounds_ = bounds; }
  void StoreText(std::string text) { text_ = std::move(text); }

 protected:
  void Changed(TProperty property);
  void FireChange();
  // Destroys the children, then the peer: no peer outlives the window it
  // sits in, and none outlives the handlers its messages may call.
  void DestroyTree();
  // Sets the initial visibility without telling anyone: no peer exists yet.
  void StartHidden() { visible_ = false; }
  virtual bool AlignedToBottom() const { return false; }

 private:
  void NoteAdded(TControl& child);

  TControlKind kind_;
  TControl* parent_;
  std::vector<std::unique_ptr<TControl>> children_;
  std::unique_ptr<TControlPeer> peer_;
  std::string name_;
  TRect bounds_;
  std::string text_;
  std::optional<TFont> font_;
  std::optional<TColor> color_;
  bool autoSize_ = false;
  bool transparent_ = false;
  bool doubleBuffered_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = false;
};

}  // namespace orv::ui
