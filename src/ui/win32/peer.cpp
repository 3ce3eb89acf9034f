#include "ui/win32/peer.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/win32/backend.h"
#include "ui/win32/canvas.h"
#include "ui/win32/window_kinds.h"
#include "ui/win32/window_procs.h"

namespace orv::ui::win32 {

namespace {

constexpr const char* kPeerProperty = "OrvSetupPeer";
constexpr int kDropDownRows = 8;
// A drop-down list's frame around the height of its items, in pixels: the
// system draws its borders the same at any DPI.
constexpr int kComboFrame = 6;
// Space between a check box's box and its text, and after the text, in
// layout units.
constexpr int kCheckGap = 4;

std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Feeds a rich edit the RTF source in the pieces it asks for.
struct TRtfSource {
  const std::string& text;
  size_t at = 0;
};

DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto& source = *reinterpret_cast<TRtfSource*>(cookie);
  const size_t count = std::min(static_cast<size_t>(wanted), source.text.size() - source.at);
  std::copy_n(source.text.data() + source.at, count, buffer);
  source.at += count;
  *given = static_cast<LONG>(count);
  return 0;
}

// Some system controls paint a change at once (a label its new text, a
// progress bar its new position), which costs a round trip to the window
// system every time; while this lives, the change is only recorded, and the
// window is painted with the next messages.
class TPaintLater {
 public:
  explicit TPaintLater(HWND window) : window_(IsWindowVisible(window) ? window : nullptr) {
    if (window_) SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
  }
  ~TPaintLater() {
    if (!window_) return;
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
  }
  TPaintLater(const TPaintLater&) = delete;
  TPaintLater& operator=(const TPaintLater&) = delete;

 private:
  HWND window_;
};

bool UsesSystemClass(TControlKind kind) {
  return kind != TControlKind::Form && kind != TControlKind::Panel && kind != TControlKind::PaintBox;
}

// Kinds whose background is their parent's unless they have their own.
bool TakesParentColor(TControlKind kind) {
  switch (kind) {
    case TControlKind::Label:
    case TControlKind::CheckBox:
    case TControlKind::RadioButton:
    case TControlKind::GroupBox:
    case TControlKind::Panel:
    case TControlKind::PaintBox:
      return true;
    default:
      return false;
  }
}

std::optional<TColor> InheritedColor(const TControl& control) {
  for (const TControl* parent = control.Parent(); parent; parent = parent->Parent())
    if (parent->Color() && !parent->Transparent()) return parent->Color();
  return std::nullopt;
}

// A window of the application's kind carries the program's icon; a dialog
// frame shows none.
void SetProgramIcon(HWND window, bool shown) {
  if (!shown) return;
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  if (!icon) return;
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// Where the parent's client area starts in its form's, in layout units.
void ParentOrigin(const TControl& control, int& left, int& top) {
  left = top = 0;
  for (const TControl* parent = control.Parent(); parent && parent->Kind() != TControlKind::Form;
       parent = parent->Parent()) {
    left += parent->Bounds().left;
    top += parent->Bounds().top;
  }
}

// A list without columns of its own gets one as wide as the list.
void AddColumns(HWND window, const TListView& list, const TDpiScale& scale) {
  std::vector<int> widths = list.ColumnWidths();
  if (widths.empty()) widths.push_back(list.Bounds().width);
  for (size_t i = 0; i < widths.size(); ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = scale.ToDevice(widths[i]);
    SendMessageA(window, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

}  // namespace

TWin32Peer::TWin32Peer(TControl& control, TWin32Backend& backend, HWND parent)
    : control_(control), backend_(backend) {
  Create(parent);
  Initialise();
}

TWin32Peer::~TWin32Peer() {
  if (window_) RemovePropA(window_.Get(), kPeerProperty);
}

TWin32Peer* TWin32Peer::Of(HWND window) {
  return window ? static_cast<TWin32Peer*>(GetPropA(window, kPeerProperty)) : nullptr;
}

void TWin32Peer::Create(HWND parent) {
  if (control_.Kind() == TControlKind::RichEdit) backend_.LoadRichEdit();
  const TWindowKind kind = WindowKindOf(control_);
  const TRect bounds = DeviceBounds();
  const auto id = parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(backend_.NextId(control_.Form()))) : nullptr;
  // A form's parent window is its owner, when it has one.
  if (!parent && control_.Kind() == TControlKind::Form)
    parent = reinterpret_cast<HWND>(static_cast<const TForm&>(control_).Owner());
  const std::string caption = control_.Kind() == TControlKind::RichEdit ? "" : control_.Text();
  HWND window = CreateWindowExA(kind.exStyle, kind.className, caption.c_str(), kind.style, bounds.left,
                                bounds.top, bounds.width, bounds.height, parent, id,
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) throw std::runtime_error(std::string("cannot create a window of class ") + kind.className);
  window_ = TWindowHandle(window);
  SetPropA(window, kPeerProperty, this);
  if (UsesSystemClass(control_.Kind())) SubclassSystemControl(window);
}

void TWin32Peer::Initialise() {
  switch (control_.Kind()) {
    case TControlKind::Form: {
      const auto style = static_cast<TForm&>(control_).Style();
      SetProgramIcon(window_.Get(), style != TForm::Dialog);
      // Nothing but the program closes a backdrop: not even Alt+F4.
      if (style == TForm::Backdrop) DeleteMenu(GetSystemMenu(window_.Get(), FALSE), SC_CLOSE, MF_BYCOMMAND);
      break;
    }
    case TControlKind::ListView:
      AddColumns(window_.Get(), static_cast<TListView&>(control_), backend_.Scale());
      ApplyColorToListView();
      ApplyItems();
      break;
    case TControlKind::ComboList:
      ApplyItems();
      break;
    case TControlKind::CheckBox:
    case TControlKind::RadioButton:
      ApplyChecked();
      break;
    case TControlKind::ProgressBar:
      ApplyProgress();
      break;
    case TControlKind::RichEdit:
      SendMessageA(window_.Get(), EM_SETEVENTMASK, 0, 0);
      ApplyColorToRichEdit();
      ApplyText();
      break;
    default:
      break;
  }
  ApplyFont();
  ApplyBounds();
}

void TWin32Peer::Update(TProperty property) {
  switch (property) {
    case TProperty::Bounds: return ApplyBounds();
    case TProperty::Text: return ApplyText();
    case TProperty::Font: return ApplyFont();
    case TProperty::Visible: return ApplyVisible();
    case TProperty::Enabled: EnableWindow(window_.Get(), control_.Enabled()); return;
    case TProperty::Checked: return ApplyChecked();
    case TProperty::Items: return ApplyItems();
    case TProperty::ItemIndex: return ApplyItemIndex();
    case TProperty::Progress: return ApplyProgress();
    case TProperty::Style: return ApplyStyle();
    case TProperty::Color:
      ApplyColorToRichEdit();
      ApplyColorToListView();
      InvalidateRect(window_.Get(), nullptr, TRUE);
      return;
    case TProperty::Repaint:
      paintCache.Reset();
      InvalidateRect(window_.Get(), nullptr, TRUE);
      return;
    case TProperty::Focus: ::SetFocus(window_.Get()); return;
    case TProperty::Front:
      PostMessageA(window_.Get(), kBringToFrontMessage, 0, 0);
      return;
  }
}

TRect TWin32Peer::DeviceBounds() const {
  const TDpiScale& scale = backend_.Scale();
  const TRect& bounds = control_.Bounds();
  // A form's size is its client area's, which its controls' edges are
  // scaled from: the client area's own edges lie at 0 and at the size.
  if (control_.Kind() == TControlKind::Form)
    return {scale.ToDevice(bounds.left), scale.ToDevice(bounds.top), scale.ToDevice(bounds.width),
            scale.ToDevice(bounds.height)};
  int left = 0, top = 0;
  ParentOrigin(control_, left, top);
  return scale.ToDeviceInParent(bounds, left, top);
}

void TWin32Peer::ApplyBounds() {
  if (control_.Kind() == TControlKind::Form) return ApplyFormBounds();
  if (control_.AutoSize()) return AutoSize();
  const TRect bounds = DeviceBounds();
  int height = bounds.height;
  if (control_.Kind() == TControlKind::ComboList) {
    // The height given is the closed list's; the window's own height also
    // holds the list that drops down.
    SendMessageA(window_.Get(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), bounds.height - kComboFrame);
    const auto itemHeight = SendMessageA(window_.Get(), CB_GETITEMHEIGHT, 0, 0);
    height += static_cast<int>(itemHeight) * kDropDownRows + 2;
  }
  if (WrapsScaledText()) height = std::max(height, WrappedTextHeight(bounds.width));
  MoveWindow(window_.Get(), bounds.left, bounds.top, bounds.width, height, TRUE);
  RepaintIfSeeThrough();
  PlaceChildren();
}

// Moving a window carries its picture along, but what shows through a
// transparent one is what lies at its new place.
void TWin32Peer::RepaintIfSeeThrough() {
  if (control_.Transparent()) InvalidateRect(window_.Get(), nullptr, TRUE);
}

bool TWin32Peer::WrapsScaledText() const {
  return control_.Kind() == TControlKind::Label && !control_.AutoSize() &&
         static_cast<const TLabel&>(control_).WordWrap() && !backend_.Scale().Unscaled();
}

// A font's line is rounded to whole pixels at every size, so the lines of a
// scaled font can be a pixel or two taller than the layout's lines scaled,
// and a label laid out to hold its lines exactly would cut off the last one.
// A word-wrapped label gets the room its text takes at the width in pixels,
// up to as many lines as fitted it at 96 DPI: what showed there shows here,
// and a text that was cut off there does not spill over what lies below.
int TWin32Peer::WrappedTextHeight(int width) const {
  const TFont font = control_.Font();
  const int layoutLine = backend_.LayoutLineHeight(font);
  if (layoutLine <= 0) return 0;
  TWindowDc dc(window_.Get());
  TSelection selected(dc.Get(), backend_.FontOf(font));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc.Get(), &metrics);
  RECT extent{0, 0, width, 0};
  DrawTextA(dc.Get(), control_.Text().c_str(), -1, &extent,
            DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
  const int lines = control_.Bounds().height / layoutLine;
  return std::min(static_cast<int>(extent.bottom), lines * static_cast<int>(metrics.tmHeight));
}

// A child's pixels depend on where its parent lies in the form (the edges
// are scaled there), so children follow a parent that moved. At 96 DPI a
// child's place does not depend on its parent's.
void TWin32Peer::PlaceChildren() {
  if (backend_.Scale().Unscaled()) return;
  for (const auto& child : control_.Children())
    if (auto* peer = static_cast<TWin32Peer*>(child->Peer())) peer->ApplyBounds();
}

// A form's size is that of its client area, and it may sit centred.
void TWin32Peer::ApplyFormBounds() {
  const auto& form = static_cast<const TForm&>(control_);
  const TRect bounds = DeviceBounds();
  RECT frame{0, 0, bounds.width, bounds.height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window_.Get(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window_.Get(), GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int x = bounds.left, y = bounds.top;
  if (form.Centred()) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetWindowPos(window_.Get(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Peer::ApplyVisible() {
  HWND window = window_.Get();
  if (!control_.Visible()) {
    ShowWindow(window, SW_HIDE);
    return;
  }
  if (control_.Kind() != TControlKind::Form) {
    ShowWindow(window, SW_SHOW);
    return;
  }
  ApplyFormBounds();
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
}

void TWin32Peer::ApplyText() {
  HWND window = window_.Get();
  updating_ = true;
  switch (control_.Kind()) {
    case TControlKind::RichEdit: {
      TRtfSource source{control_.Text()};
      EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadRtf};
      const bool plain = static_cast<const TRichEdit&>(control_).PlainText();
      SendMessageA(window, EM_STREAMIN, plain ? SF_TEXT : SF_RTF, reinterpret_cast<LPARAM>(&stream));
      break;
    }
    case TControlKind::ComboList:
    case TControlKind::ListView:
    case TControlKind::ProgressBar:
    case TControlKind::PaintBox:
      break;
    case TControlKind::Label: {
      // A new text may need another height (before the old text's place is
      // painted afresh below).
      if (WrapsScaledText()) ApplyBounds();
      const TPaintLater later(window);
      SetWindowTextA(window, control_.Text().c_str());
      break;
    }
    default:
      SetWindowTextA(window, control_.Text().c_str());
  }
  updating_ = false;
  // A window without a background of its own leaves its old text behind
  // unless its parent paints the place afresh.
  if (control_.Transparent() && control_.Parent()) {
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    InvalidateRect(GetParent(window), &place, TRUE);
  }
  if (control_.AutoSize()) AutoSize();
}

void TWin32Peer::ApplyFont() {
  SendMessageA(window_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(backend_.FontOf(control_.Font())), TRUE);
  if (control_.AutoSize()) AutoSize();
  if (WrapsScaledText()) ApplyBounds();
}

// Sizes the window to its text in its font: a label to the text itself, a
// check box or radio button to its box and text. The text is measured in
// pixels; the control keeps the layout units that cover them, and the window
// gets at least the pixels measured, so that no text is cut off by rounding.
void TWin32Peer::AutoSize() {
  TWindowDc dc(window_.Get());
  TSelection font(dc.Get(), backend_.FontOf(control_.Font()));
  const TDpiScale& scale = backend_.Scale();
  const TRect bounds = control_.Bounds();
  const bool label = control_.Kind() == TControlKind::Label;
  const bool wrap = label && static_cast<const TLabel&>(control_).WordWrap();
  RECT extent{0, 0, wrap ? DeviceBounds().width : 0, 0};
  UINT format = DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : 0) | (label ? DT_NOPREFIX : 0);
  DrawTextA(dc.Get(), control_.Text().c_str(), -1, &extent, format);
  // The box's size is the system's, in pixels already.
  const int box = label ? 0 : GetSystemMetrics(SM_CXMENUCHECK) + 2 * scale.ToDevice(kCheckGap);
  int width = extent.right + box;
  const int height = extent.bottom;
  // A slanted last letter reaches past its advance, by up to a quarter of
  // the letters' height: the label makes room for it, or it would be cut off.
  TEXTMETRICA metrics{};
  if (label && (control_.Font().style & kFontItalic) && GetTextMetricsA(dc.Get(), &metrics))
    width += metrics.tmAscent / 4;
  int logicalHeight = scale.SizeToLogical(height);
  if (!label) logicalHeight = std::max(logicalHeight, bounds.height);
  control_.StoreBounds({bounds.left, bounds.top, scale.SizeToLogical(width), logicalHeight});
  const TRect place = DeviceBounds();
  MoveWindow(window_.Get(), place.left, place.top, std::max(width, place.width), std::max(height, place.height),
             TRUE);
  RepaintIfSeeThrough();
}

void TWin32Peer::ApplyItems() {
  HWND window = window_.Get();
  const auto& list = static_cast<const TItemList&>(control_);
  updating_ = true;
  if (control_.Kind() == TControlKind::ComboList) {
    SendMessageA(window, CB_RESETCONTENT, 0, 0);
    for (const auto& item : list.Items())
      SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  } else {
    SendMessageA(window, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < list.Items().size(); ++i) {
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<char*>(list.Items()[i].c_str());
      SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  updating_ = false;
  ApplyItemIndex();
}

void TWin32Peer::ApplyItemIndex() {
  HWND window = window_.Get();
  const int index = static_cast<const TItemList&>(control_).ItemIndex();
  updating_ = true;
  if (control_.Kind() == TControlKind::ComboList) {
    SendMessageA(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else {
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    if (index >= 0) {
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
      SendMessageA(window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    }
  }
  updating_ = false;
}

void TWin32Peer::ApplyChecked() {
  const bool checked = static_cast<const TCheckControl&>(control_).Checked();
  SendMessageA(window_.Get(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TWin32Peer::ApplyProgress() {
  const auto& bar = static_cast<const TProgressBar&>(control_);
  const TPaintLater later(window_.Get());
  SendMessageA(window_.Get(), PBM_SETRANGE32, static_cast<WPARAM>(bar.Min()), bar.Max());
  SendMessageA(window_.Get(), PBM_SETPOS, static_cast<WPARAM>(bar.Progress()), 0);
}

void TWin32Peer::ApplyStyle() {
  if (control_.Kind() == TControlKind::Edit || control_.Kind() == TControlKind::RichEdit) return Recreate();
  if (control_.Kind() != TControlKind::Button) return;
  const bool isDefault = static_cast<const TButton&>(control_).IsDefault();
  SendMessageA(window_.Get(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// An edit's options are styles fixed at creation: the window is made anew in
// the old one's place in the tab order.
void TWin32Peer::Recreate() {
  HWND old = window_.Get();
  HWND parent = GetParent(old);
  HWND previous = GetWindow(old, GW_HWNDPREV);
  const bool focused = GetFocus() == old;
  RemovePropA(old, kPeerProperty);
  window_.Reset();
  Create(parent);
  Initialise();
  SetWindowPos(window_.Get(), previous ? previous : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (focused) SetFocus(window_.Get());
}

// A rich edit paints its own background and takes its colour by message.
void TWin32Peer::ApplyColorToRichEdit() {
  if (control_.Kind() != TControlKind::RichEdit) return;
  const auto color = control_.Color();
  SendMessageA(window_.Get(), EM_SETBKGNDCOLOR, color ? FALSE : TRUE, color ? RgbOf(*color) : 0);
}

// A list view draws its items itself, in the colours it is given by message.
void TWin32Peer::ApplyColorToListView() {
  if (control_.Kind() != TControlKind::ListView) return;
  const auto& list = static_cast<const TListView&>(control_);
  const auto text = list.TextColor();
  const COLORREF textColor = text ? RgbOf(*text) : GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF background = RgbOf(control_.Color().value_or(kColorWindow));
  SendMessageA(window_.Get(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(textColor));
  SendMessageA(window_.Get(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(background));
  SendMessageA(window_.Get(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(background));
}

void TWin32Peer::Command(unsigned code) {
  if (updating_) return;
  switch (control_.Kind()) {
    case TControlKind::Button:
    case TControlKind::CheckBox:
    case TControlKind::RadioButton:
      if (code == BN_CLICKED) control_.Click();
      break;
    case TControlKind::Edit:
      if (code == EN_CHANGE) static_cast<TEdit&>(control_).StoreUserText(WindowText(window_.Get()));
      break;
    case TControlKind::ComboList:
      if (code == CBN_SELCHANGE) {
        const auto index = SendMessageA(window_.Get(), CB_GETCURSEL, 0, 0);
        static_cast<TItemList&>(control_).StoreUserPick(static_cast<int>(index));
      }
      break;
    default:
      break;
  }
}

LRESULT TWin32Peer::Notify(const NMHDR& header) {
  if (updating_ || control_.Kind() != TControlKind::ListView) return 0;
  if (header.code == NM_CLICK) {
    control_.Click();
  } else if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
      static_cast<TItemList&>(control_).StoreUserPick(change.iItem);
  }
  return 0;
}

// A transparent control's parent clips its children, so nothing would show
// beneath a control that paints no background: it paints its parent's colour
// instead, and its text without a background of its own.
HBRUSH TWin32Peer::ColorFor(HDC dc) const {
  if (control_.Kind() == TControlKind::Label) SetTextColor(dc, RgbOf(control_.Font().color));
  std::optional<TColor> color = control_.Transparent() ? std::nullopt : control_.Color();
  if (!color && (control_.Transparent() || TakesParentColor(control_.Kind()))) color = InheritedColor(control_);
  if (control_.Transparent()) {
    SetBkMode(dc, TRANSPARENT);
    color = color.value_or(kColorButtonFace);
    // A paint box beneath shows through, painted into this window, which it
    // cannot paint itself: the system clips it away.
    if (PaintBeneath(dc, *color)) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  if (!color) return nullptr;
  SetBkColor(dc, RgbOf(*color));
  return backend_.BrushOf(*color);
}

// The sibling paint boxes beneath this window that it overlaps, bottom one
// first, drawn over the parent's colour into the window's device context.
bool TWin32Peer::PaintBeneath(HDC dc, TColor parentColor) const {
  HWND window = window_.Get();
  RECT mine;
  GetWindowRect(window, &mine);
  std::vector<std::pair<TWin32Peer*, RECT>> beneath;
  for (HWND sibling = GetWindow(window, GW_HWNDNEXT); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    TWin32Peer* peer = Of(sibling);
    RECT theirs, common;
    if (!peer || peer->control_.Kind() != TControlKind::PaintBox || !IsWindowVisible(sibling)) continue;
    GetWindowRect(sibling, &theirs);
    if (IntersectRect(&common, &mine, &theirs)) beneath.emplace_back(peer, theirs);
  }
  if (beneath.empty()) return false;
  RECT client;
  GetClientRect(window, &client);
  TWin32Canvas(dc, client.right, client.bottom).FillRect({0, 0, client.right, client.bottom}, parentColor);
  for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
    const RECT& place = it->second;
    const int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, place.left - mine.left, place.top - mine.top, nullptr);
    PaintBoxOnto(*it->first, dc, place.right - place.left, place.bottom - place.top);
    RestoreDC(dc, saved);
  }
  return true;
}

TColor TWin32Peer::Background() const {
  if (control_.Color() && !control_.Transparent()) return *control_.Color();
  return InheritedColor(control_).value_or(kColorButtonFace);
}

}  // namespace orv::ui::win32
