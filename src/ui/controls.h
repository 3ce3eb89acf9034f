// The kinds of control a form is built from, each with the state of its own
// beyond what every control has.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/control.h"

namespace orv::ui {

// Static text. It shows every "&" as itself.
class TLabel : public TControl {
 public:
  explicit TLabel(TControl* parent) : TControl(TControlKind::Label, parent) {}
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);

 private:
  bool wordWrap_ = false;
};

class TButton : public TControl {
 public:
  explicit TButton(TControl* parent);
  // Enter clicks the form's default button, Escape its cancel button, each
  // only while that button is usable.
  bool IsDefault() const { return default_; }
  void SetDefault(bool isDefault);
  bool IsCancel() const { return cancel_; }
  void SetCancel(bool isCancel) { cancel_ = isCancel; }

 private:
  bool default_ = false;
  bool cancel_ = false;
};

// A check box toggles on a click; a radio button is checked only by the
// program (its click handler usually checks it and unchecks its partners).
class TCheckControl : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 private:
  bool checked_ = false;
};

class TCheckBox : public TCheckControl {
 public:
  explicit TCheckBox(TControl* parent);
  void Click() override;
};

class TRadioButton : public TCheckControl {
 public:
  explicit TRadioButton(TControl* parent);
};

// A frame with a caption that holds other controls.
class TGroupBox : public TControl {
 public:
  explicit TGroupBox(TControl* parent) : TControl(TControlKind::GroupBox, parent) {}
};

class TPanel : public TControl {
 public:
  enum TBevel { NoEdge, Sunken };
  // Bottom: the panel keeps the parent's full width and sits on its bottom
  // edge, above any bottom-aligned panel created before it.
  enum TAlign { NoAlign, Bottom };

  explicit TPanel(TControl* parent) : TControl(TControlKind::Panel, parent) {}
  TBevel Bevel() const { return bevel_; }
  void SetBevel(TBevel bevel) { bevel_ = bevel; }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

 protected:
  bool AlignedToBottom() const override { return align_ == Bottom; }

 private:
  TBevel bevel_ = NoEdge;
  TAlign align_ = NoAlign;
};

// Edit options as bits, in the package's numbering.
enum TEditOption : unsigned {
  kEditNoHorizontalScroll = 1,
  kEditNoVerticalScroll = 2,
  kEditLowerCase = 4,
  kEditMultiLine = 8,
  kEditKeepSelection = 16,
  kEditOemConvert = 32,
  kEditPassword = 64,
  kEditReadOnly = 128,
  kEditUpperCase = 256,
  kEditWantReturn = 512,
  kEditWantTab = 1024,
  kEditDigitsOnly = 2048,
};

// A text the user types. Setting the text raises the change event, as the
// user's typing does, so that whatever follows the text sees every change.
class TEdit : public TControl {
 public:
  explicit TEdit(TControl* parent) : TEdit(TControlKind::Edit, parent) {}
  void SetText(std::string text) override;
  // TEditOption bits. They shape the window, which a backend may make anew
  // when they change.
  unsigned Options() const { return options_; }
  void SetOptions(unsigned options);
  bool Bordered() const { return bordered_; }
  void SetBordered(bool bordered);

  // For backends: the user changed the text; raises the change event.
  void StoreUserText(std::string text);

 protected:
  TEdit(TControlKind kind, TControl* parent);

 private:
  unsigned options_ = 0;
  bool bordered_ = true;
};

// An edit that shows a rich-text document: its text is the RTF source, or
// plain text when it was set as such.
class TRichEdit : public TEdit {
 public:
  explicit TRichEdit(TControl* parent);
  void SetText(std::string rtf) override;
  void SetPlainText(std::string text);
  bool PlainText() const { return plain_; }
  // The arrow cursor instead of the text cursor, for documents only read.
  bool ArrowCursor() const { return arrowCursor_; }
  void SetArrowCursor(bool arrow) { arrowCursor_ = arrow; }

 private:
  void SetDocument(const std::string& text, bool plain);

  bool arrowCursor_ = false;
  bool plain_ = false;
};

// The items and the current one of a list the user picks from.
class TItemList : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(std::string item);
  void ClearItems();
  // -1 when no item is current.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // The current item's text, or "" when none is current.
  std::string CurrentItem() const;

  // For backends: the user picked an item; raises the change event.
  void StoreUserPick(int index);

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

// A drop-down list: not editable, unsorted, items in the order added.
class TComboList : public TItemList {
 public:
  explicit TComboList(TControl* parent);
};

// A list in report style: one row per item, in columns of the given widths.
class TListView : public TItemList {
 public:
  explicit TListView(TControl* parent);
  const std::vector<int>& ColumnWidths() const { return columns_; }
  void AddColumn(int width) { columns_.push_back(width); }
  bool ColumnHeaders() const { return headers_; }
  void SetColumnHeaders(bool shown) { headers_ = shown; }
  // The items' text colour; none means the system's.
  std::optional<TColor> TextColor() const { return textColor_; }
  void SetTextColor(TColor color);

  // Raised when a key is released while the list has the focus.
  std::function<void()> onKeyUp;

 private:
  std::vector<int> columns_;
  bool headers_ = true;
  std::optional<TColor> textColor_;
};

class TProgressBar : public TControl {
 public:
  explicit TProgressBar(TControl* parent) : TControl(TControlKind::ProgressBar, parent) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  // Always within the range.
  int Progress() const { return progress_; }
  void SetProgress(int progress);
  // One continuous bar instead of blocks.
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool smooth) { smooth_ = smooth; }

 private:
  int min_ = 0;
  int max_ = 100;
  int progress_ = 0;
  bool smooth_ = false;
};

// A surface the program draws on, each time it is painted.
class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TControl* parent) : TControl(TControlKind::PaintBox, parent) {}
  // For backends: paints the box onto a canvas of its size.
  void Paint(TCanvas& canvas);
  // Painted once and kept, like a picture, until the box is invalidated or
  // changes size: for a large surface whose drawing does not change.
  bool Cached() const { return cached_; }
  void SetCached(bool cached) { cached_ = cached; }

  std::function<void(TCanvas&)> onPaint;

 private:
  bool cached_ = false;
};

}  // namespace orv::ui
