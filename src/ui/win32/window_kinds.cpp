/*
 * Works out the window that realises a control: its class name, its styles and its extended
 * styles, from the control's kind and properties. OwnKind dispatches on the kind to a small helper
 * per kind, and WindowKindOf adds the styles common to every child window on top. Forms are
 * top-level and take none of those child styles. EditStyle turns an edit's option bits into edit
 * styles, using a table for the one-to-one bits and separate rules for scrolling.
 */
#include "ui/win32/window_kinds.h"

#include <commctrl.h>

#include "ui/controls.h"
#include "ui/form.h"

namespace orv::ui::win32 {

namespace {

// Option bits that map to one edit style each.
constexpr struct {
  unsigned option;
  DWORD style;
} kEditStyles[] = {
    {kEditLowerCase, ES_LOWERCASE},   {kEditMultiLine, ES_MULTILINE},
    {kEditKeepSelection, ES_NOHIDESEL}, {kEditOemConvert, ES_OEMCONVERT},
    {kEditPassword, ES_PASSWORD},     {kEditReadOnly, ES_READONLY},
    {kEditUpperCase, ES_UPPERCASE},   {kEditWantReturn, ES_WANTRETURN},
    {kEditDigitsOnly, ES_NUMBER},
};

// What every child window takes from the common properties.
DWORD ChildStyle(const TControl& control) {
  // Every non-form window is a child of its parent. WS_CLIPSIBLINGS keeps overlapping controls
  // from painting over one another.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (control.Visible()) style |= WS_VISIBLE;
  if (!control.Enabled()) style |= WS_DISABLED;
  if (control.TabStop()) style |= WS_TABSTOP;
  return style;
}

// There are three cases. A backdrop is a bare pop-up of its own class, with no caption. A dialog
// has a caption and a modal frame but no minimise box. Any other form gets a minimise box, and
// becomes a pop-up or an overlapped window depending on whether it has an owner.
TWindowKind FormKind(const TForm& form) {
  if (form.Style() == TForm::Backdrop) return {kBackdropClass, WS_POPUP | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
  if (form.Style() == TForm::Dialog)
    return {kFormClass, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
            WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT};
  // An owned form is a pop-up: the system hides and shows those with their
  // owner when it is minimised and restored.
  const DWORD kind = form.Owner() ? WS_POPUP : WS_OVERLAPPED;
  return {kFormClass, kind | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
          WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT};
}

TWindowKind LabelKind(const TLabel& label) {
  // A label takes the mouse only when the program asks for its clicks;
  // otherwise they fall through to what lies beneath.
  const DWORD notify = label.onMouseDown ? SS_NOTIFY : 0;
  // SS_NOPREFIX shows an ampersand as it is, instead of as an underline. WordWrap chooses between
  // SS_LEFT, which wraps, and SS_LEFTNOWORDWRAP.
  return {"STATIC", DWORD(SS_NOPREFIX) | notify | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP), 0};
}

TWindowKind ButtonKind(const TButton& button) {
  return {"BUTTON", DWORD(button.IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0};
}

// WS_EX_CONTROLPARENT lets dialog navigation tab into the panel's children. Only a sunken bevel
// adds an edge.
TWindowKind PanelKind(const TPanel& panel) {
  return {kPanelClass, WS_CLIPCHILDREN,
          WS_EX_CONTROLPARENT | (panel.Bevel() == TPanel::Sunken ? DWORD(WS_EX_STATICEDGE) : 0)};
}

// Edit and rich edit controls share the same option mapping; only the class name differs.
TWindowKind EditKind(const TEdit& edit, const char* className) {
  return {className, EditStyle(edit.Options()) | (edit.Bordered() ? DWORD(WS_BORDER) : 0), 0};
}

TWindowKind ListViewKind(const TListView& list) {
  // A report view with single selection that still shows its selection when it does not have the
  // focus.
  DWORD style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  if (!list.ColumnHeaders()) style |= LVS_NOCOLUMNHEADER;
  return {WC_LISTVIEWA, style, WS_EX_CLIENTEDGE};
}

TWindowKind OwnKind(const TControl& control) {
  switch (control.Kind()) {
    case TControlKind::Form:
      return FormKind(static_cast<const TForm&>(control));
    case TControlKind::Label:
      return LabelKind(static_cast<const TLabel&>(control));
    case TControlKind::Button:
      return ButtonKind(static_cast<const TButton&>(control));
    case TControlKind::CheckBox:
      return {"BUTTON", BS_CHECKBOX, 0};
    case TControlKind::RadioButton:
      return {"BUTTON", BS_RADIOBUTTON, 0};
    case TControlKind::GroupBox:
      return {"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case TControlKind::Panel:
      return PanelKind(static_cast<const TPanel&>(control));
    case TControlKind::Edit:
      return EditKind(static_cast<const TEdit&>(control), "EDIT");
    case TControlKind::RichEdit:
      return EditKind(static_cast<const TEdit&>(control), kRichEditClass);
    case TControlKind::ComboList:
      return {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 0};
    case TControlKind::ListView:
      return ListViewKind(static_cast<const TListView&>(control));
    case TControlKind::ProgressBar:
      return {PROGRESS_CLASSA, static_cast<const TProgressBar&>(control).Smooth() ? DWORD(PBS_SMOOTH) : 0, 0};
    case TControlKind::PaintBox:
      return {kPaintBoxClass, 0, 0};
  }
  // Reached only for a kind value that no case matches; such a control gets a plain panel.
  return {kPanelClass, 0, 0};
}

}  // namespace

// Scrolling is on unless switched off, and only a multi-line edit also gets scroll bars. For
// example, kEditMultiLine alone gives ES_AUTOHSCROLL, WS_HSCROLL, ES_AUTOVSCROLL, WS_VSCROLL and
// ES_MULTILINE. No options at all gives only ES_AUTOHSCROLL and ES_AUTOVSCROLL.
DWORD EditStyle(unsigned options) {
  const bool multiLine = options & kEditMultiLine;
  DWORD style = 0;
  if (!(options & kEditNoHorizontalScroll)) style |= ES_AUTOHSCROLL | (multiLine ? WS_HSCROLL : 0);
  if (!(options & kEditNoVerticalScroll)) style |= ES_AUTOVSCROLL | (multiLine ? WS_VSCROLL : 0);
  for (const auto& entry : kEditStyles)
    if (options & entry.option) style |= entry.style;
  return style;
}

TWindowKind WindowKindOf(const TControl& control) {
  TWindowKind kind = OwnKind(control);
  // A form's window therefore never gets WS_VISIBLE from here, whatever Visible() says.
  if (control.Kind() != TControlKind::Form) kind.style |= ChildStyle(control);
  return kind;
}

}  // namespace orv::ui::win32
