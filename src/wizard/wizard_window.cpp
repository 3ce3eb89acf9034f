/*
 * Builds the wizard's form from the constant layout table and then hands out its controls by slot.
 * The constructor walks the rows in order and creates each control not marked kCreatedLater. Each
 * creation finds the row by slot, resolves the parent, makes the control of the row's kind, places
 * it, applies its look flags and stores its pointer in controls_. Because a child's parent is
 * looked up among controls already stored, each parent row must come before its children. The
 * typed accessors check that a control exists and is of the asked kind, and throw std::logic_error
 * otherwise.
 */
#include "wizard/wizard_window.h"

#include <stdexcept>

namespace orv {

namespace {

using ui::TControlKind;

// What a row of the layout makes beyond its kind and place.
enum TLook : unsigned {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kTransparent = 1u << 2,
  kWordWrap = 1u << 3,
  kAutoSize = 1u << 4,
  kChecked = 1u << 5,
  kBold = 1u << 6,
  kLargeFont = 1u << 7,      // the welcome and finish pages' title
  kNoTabStop = 1u << 8,
  kAlignBottom = 1u << 9,
  kSunken = 1u << 10,
  kDocument = 1u << 11,      // a rich edit that shows a document to read
  kDefault = 1u << 12,       // Enter clicks it
  kCancel = 1u << 13,        // Escape clicks it
  kSmooth = 1u << 14,
  kCreatedLater = 1u << 15,  // not made with the window
};

// Marks a row that sets no colour: ApplyLook skips SetColor for it, so the control keeps the
// colour it starts with.
constexpr ui::TColor kNoColor = 0xFFFFFFFFu;

struct TLayoutRow {
  // Must equal the row's position in kLayout, since Create and NameOf index the table by slot;
  // RowsInSlotOrder checks this at compile time.
  TSlot slot;
  // Given to the control by SetName and quoted by NameOf in the exception texts of Control and As.
  const char* name;
  TControlKind kind;
  TSlot parent;  // TSlot::Count: the window itself
  ui::TRect bounds;  // a width or height of 0: sized to the text, or the kind's default
  unsigned look;
  ui::TColor color;
};

// A parent equal to TSlot::Count makes Create attach the control to the form rather than to
// another slot's control.
constexpr TSlot kWindow = TSlot::Count;
constexpr ui::TColor kWhite = ui::kColorWhite;
constexpr ui::TColor kWindowColor = ui::kColorWindow;
constexpr ui::TColor kFace = ui::kColorButtonFace;
constexpr ui::TColor kWorkspace = ui::kColorAppWorkspace;

using K = TControlKind;
using S = TSlot;

// The controls in building order: window-level controls interleaved with
// their panels' children. Positions are relative to the parent's client area.
constexpr TLayoutRow kLayout[] = {
    {S::BrandingLabel, "brandingLabel", K::Label, kWindow, {12, 307, 0, 0}, kHidden | kDisabled | kTransparent | kAutoSize, kNoColor},
    {S::BackButton, "backButton", K::Button, kWindow, {249, 327, 75, 23}, kDisabled, kNoColor},
    {S::NextButton, "nextButton", K::Button, kWindow, {324, 327, 75, 23}, kDefault, kNoColor},
    {S::CancelButton, "cancelButton", K::Button, kWindow, {410, 327, 75, 23}, kCancel, kNoColor},
    {S::HeaderPanel, "headerPanel", K::Panel, kWindow, {0, 0, 497, 60}, kHidden, kWhite},
    {S::HeaderTitle, "headerTitle", K::Label, S::HeaderPanel, {171, 8, 302, 14}, kBold | kTransparent, kNoColor},
    {S::HeaderSubtitle, "headerSubtitle", K::Label, S::HeaderPanel, {178, 26, 297, 26}, kWordWrap | kTransparent, kNoColor},
    {S::HeaderImage, "headerImage", K::PaintBox, S::HeaderPanel, {0, 0, 497, 58}, kTransparent, kNoColor},
    {S::HeaderBottomLine, "headerBottomLine", K::Panel, S::HeaderPanel, {0, 0, 0, 1}, kAlignBottom, kWhite},
    {S::HeaderShadowLine, "headerShadowLine", K::Panel, S::HeaderPanel, {0, 0, 0, 1}, kAlignBottom, kWorkspace},
    {S::SeparatorLine, "separatorLine", K::Panel, kWindow, {12, 314, 473, 2}, kHidden | kSunken, kNoColor},
    {S::WelcomeFinishPanel, "welcomeFinishPanel", K::Panel, kWindow, {0, 0, 497, 316}, kHidden, kWhite},
    {S::LargeTitle, "largeTitle", K::Label, S::WelcomeFinishPanel, {176, 16, 300, 56}, kWordWrap | kLargeFont | kTransparent, kNoColor},
    {S::LargeText, "largeText", K::Label, S::WelcomeFinishPanel, {176, 80, 300, 210}, kWordWrap | kTransparent, kNoColor},
    {S::LaunchCheck, "launchCheck", K::CheckBox, S::WelcomeFinishPanel, {176, 152, 0, 0}, kHidden | kChecked | kAutoSize, kWhite},
    {S::ReadmeCheck, "readmeCheck", K::CheckBox, S::WelcomeFinishPanel, {176, 176, 0, 0}, kHidden | kChecked | kAutoSize, kWhite},
    {S::WebSiteCheck, "webSiteCheck", K::CheckBox, S::WelcomeFinishPanel, {176, 198, 0, 0}, kHidden | kChecked | kAutoSize, kWhite},
    {S::SideImage, "sideImage", K::PaintBox, S::WelcomeFinishPanel, {0, 0, 164, 314}, 0, kNoColor},
    {S::WelcomeFinishBottomLine, "welcomeFinishBottomLine", K::Panel, S::WelcomeFinishPanel, {0, 314, 497, 1}, 0, kWorkspace},
    {S::RestartNowRadio, "restartNowRadio", K::RadioButton, S::WelcomeFinishPanel, {176, 152, 0, 0}, kHidden | kAutoSize, kNoColor},
    {S::RestartLaterRadio, "restartLaterRadio", K::RadioButton, S::WelcomeFinishPanel, {176, 176, 0, 0}, kHidden | kAutoSize, kNoColor},
    {S::LicencePanel, "licencePanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::LicenceLabel, "licenceLabel", K::Label, S::LicencePanel, {22, 12, 452, 41}, kWordWrap, kNoColor},
    {S::LicenceText, "licenceText", K::RichEdit, S::LicencePanel, {22, 56, 452, 178}, kDocument | kNoTabStop, kWindowColor},
    {S::InformationPanel, "informationPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::InformationLabel, "informationLabel", K::Label, S::InformationPanel, {22, 12, 452, 41}, kWordWrap, kNoColor},
    {S::InformationText, "informationText", K::RichEdit, S::InformationPanel, {22, 56, 452, 178}, kDocument | kNoTabStop, kWindowColor},
    {S::DestinationPanel, "destinationPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::DestinationLabel, "destinationLabel", K::Label, S::DestinationPanel, {112, 16, 360, 81}, kWordWrap, kNoColor},
    {S::DestinationIcon, "destinationIcon", K::PaintBox, S::DestinationPanel, {32, 32, 48, 48}, 0, kNoColor},
    {S::DestinationGroup, "destinationGroup", K::GroupBox, S::DestinationPanel, {22, 128, 452, 59}, kNoTabStop, kNoColor},
    {S::DestinationEdit, "destinationEdit", K::Edit, S::DestinationGroup, {16, 22, 329, 0}, 0, kWindowColor},
    {S::BrowseButton, "browseButton", K::Button, S::DestinationGroup, {360, 21, 75, 23}, 0, kNoColor},
    {S::StartMenuPanel, "startMenuPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::StartMenuLabel, "startMenuLabel", K::Label, S::StartMenuPanel, {22, 12, 452, 35}, kWordWrap, kNoColor},
    {S::StartMenuEdit, "startMenuEdit", K::Edit, S::StartMenuPanel, {22, 56, 452, 0}, 0, kWindowColor},
    {S::StartMenuList, "startMenuList", K::ListView, S::StartMenuPanel, {22, 80, 452, 138}, 0, kWindowColor},
    {S::NoShortcutsCheck, "noShortcutsCheck", K::CheckBox, S::StartMenuPanel, {22, 224, 0, 0}, kAutoSize, kNoColor},
    {S::ShortcutsPanel, "shortcutsPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::ShortcutsLabel, "shortcutsLabel", K::Label, S::ShortcutsPanel, {112, 16, 360, 72}, kWordWrap, kNoColor},
    {S::DesktopCheck, "desktopCheck", K::CheckBox, S::ShortcutsPanel, {22, 128, 0, 0}, kHidden | kChecked | kAutoSize, kNoColor},
    {S::StartMenuShortcutCheck, "startMenuShortcutCheck", K::CheckBox, S::ShortcutsPanel, {22, 152, 0, 0}, kHidden | kChecked | kAutoSize, kNoColor},
    {S::QuickLaunchCheck, "quickLaunchCheck", K::CheckBox, S::ShortcutsPanel, {22, 176, 0, 0}, kHidden | kChecked | kAutoSize, kNoColor},
    {S::ShortcutsIcon, "shortcutsIcon", K::PaintBox, S::ShortcutsPanel, {32, 32, 48, 48}, 0, kNoColor},
    {S::ReadyPanel, "readyPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::ReadyLabel, "readyLabel", K::Label, S::ReadyPanel, {22, 12, 452, 41}, kWordWrap, kNoColor},
    {S::SummaryBox, "summaryBox", K::RichEdit, S::ReadyPanel, {22, 56, 452, 178}, kDocument | kNoTabStop, kFace},
    {S::InstallingPanel, "installingPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::InstallingLabel, "installingLabel", K::Label, S::InstallingPanel, {22, 16, 452, 57}, kWordWrap, kNoColor},
    {S::StatusLabel, "statusLabel", K::Label, S::InstallingPanel, {22, 186, 452, 14}, 0, kNoColor},
    {S::ProgressBar, "progressBar", K::ProgressBar, S::InstallingPanel, {22, 208, 452, 18}, kSmooth, kNoColor},
    {S::PasswordPanel, "passwordPanel", K::Panel, kWindow, {0, 60, 495, 245}, kHidden, kNoColor},
    {S::PasswordLabel, "passwordLabel", K::Label, S::PasswordPanel, {112, 16, 360, 72}, kWordWrap, kNoColor},
    {S::PasswordIcon, "passwordIcon", K::PaintBox, S::PasswordPanel, {32, 32, 48, 48}, 0, kNoColor},
    {S::PasswordGroup, "passwordGroup", K::GroupBox, S::PasswordPanel, {22, 128, 452, 59}, kNoTabStop, kNoColor},
    {S::PasswordEdit, "passwordEdit", K::Edit, S::PasswordGroup, {16, 22, 420, 0}, kCreatedLater, kNoColor},
};

// Together with RowsInSlotOrder below, this guarantees kLayout[Index(slot)] is the row of that
// very slot for every slot before Count.
static_assert(std::size(kLayout) == kSlotCount, "one row per slot");

// Constexpr, so a row moved or a slot added out of step fails the build instead of picking the
// wrong row at run time.
constexpr bool RowsInSlotOrder() {
  for (int i = 0; i < kSlotCount; ++i)
    if (static_cast<int>(kLayout[i].slot) != i) return false;
  return true;
}
static_assert(RowsInSlotOrder(), "the rows follow the slots, which follow the building order");

// The rich edits show documents: no horizontal scrolling, several lines, the
// selection kept visible, read-only.
constexpr unsigned kDocumentOptions =
    ui::kEditNoHorizontalScroll | ui::kEditMultiLine | ui::kEditKeepSelection | ui::kEditReadOnly;

const ui::TFont kBoldFont{"Tahoma", -11, ui::kFontBold};
const ui::TFont kLargeTitleFont{"Verdana", 19, ui::kFontBold};

// Creates a control of the given kind as a child of parent through its Add template and returns
// it; the row's bounds and look are applied afterwards by the caller.
ui::TControl& Make(ui::TControl& parent, TControlKind kind) {
  switch (kind) {
    case K::Label: return parent.Add<ui::TLabel>();
    case K::Button: return parent.Add<ui::TButton>();
    case K::CheckBox: return parent.Add<ui::TCheckBox>();
    case K::RadioButton: return parent.Add<ui::TRadioButton>();
    case K::GroupBox: return parent.Add<ui::TGroupBox>();
    case K::Panel: return parent.Add<ui::TPanel>();
    case K::Edit: return parent.Add<ui::TEdit>();
    case K::RichEdit: return parent.Add<ui::TRichEdit>();
    case K::ListView: return parent.Add<ui::TListView>();
    case K::ProgressBar: return parent.Add<ui::TProgressBar>();
    case K::PaintBox: return parent.Add<ui::TPaintBox>();
    default: break;
  }
  // Reached only for a kind the switch does not list, which no row of kLayout uses.
  throw std::logic_error("the wizard has no control of this kind");
}

// Width or height 0 keeps the size the kind starts with.
void Place(ui::TControl& control, const ui::TRect& bounds) {
  // Read before SetBounds, so a zero width or height falls back to the size the kind gave the
  // control when Make created it. For destinationEdit, {16, 22, 329, 0} sets the width to 329 and
  // keeps the edit's starting height.
  const ui::TRect& start = control.Bounds();
  control.SetBounds(bounds.left, bounds.top, bounds.width ? bounds.width : start.width,
                    bounds.height ? bounds.height : start.height);
}

// Applies the flags that only make sense for one kind; flags given to a kind that does not read
// them are ignored.
void ApplyKindLook(ui::TControl& control, unsigned look) {
  switch (control.Kind()) {
    // Word wrap, a button's Default or Cancel role and a check box's checked state are each set
    // explicitly, so a row without the flag turns them off rather than leaving them as they were.
    case K::Label: static_cast<ui::TLabel&>(control).SetWordWrap(look & kWordWrap); break;
    case K::Button:
      static_cast<ui::TButton&>(control).SetDefault(look & kDefault);
      static_cast<ui::TButton&>(control).SetCancel(look & kCancel);
      break;
    case K::CheckBox: static_cast<ui::TCheckBox&>(control).SetChecked(look & kChecked); break;
    case K::Panel: {
      auto& panel = static_cast<ui::TPanel&>(control);
      // Every panel is double-buffered, whatever its flags, the same way paint boxes are.
      panel.SetDoubleBuffered(true);
      if (look & kSunken) panel.SetBevel(ui::TPanel::Sunken);
      if (look & kAlignBottom) panel.SetAlign(ui::TPanel::Bottom);
      break;
    }
    case K::RichEdit: {
      auto& document = static_cast<ui::TRichEdit&>(control);
      document.SetOptions(kDocumentOptions);
      document.SetArrowCursor(true);
      break;
    }
    case K::ListView: {
      auto& list = static_cast<ui::TListView&>(control);
      // One 400-wide column with no header row, so the list shows plain single-column entries.
      list.AddColumn(400);
      list.SetColumnHeaders(false);
      break;
    }
    case K::ProgressBar:
      static_cast<ui::TProgressBar&>(control).SetSmooth(look & kSmooth);
      control.SetDoubleBuffered(true);
      break;
    // A picture drawn over a gradient or a colour would flicker when the
    // page changes or the window is dragged.
    case K::PaintBox: control.SetDoubleBuffered(true); break;
    default: break;
  }
}

// Kind-specific flags run first, then the common ones. If a row set both kBold and kLargeFont, the
// later SetFont call would win, leaving the large title font.
void ApplyLook(ui::TControl& control, const TLayoutRow& row) {
  ApplyKindLook(control, row.look);
  if (row.look & kAutoSize) control.SetAutoSize(true);
  if (row.look & kTransparent) control.SetTransparent(true);
  if (row.look & kBold) control.SetFont(kBoldFont);
  if (row.look & kLargeFont) control.SetFont(kLargeTitleFont);
  if (row.look & kNoTabStop) control.SetTabStop(false);
  // Hiding and disabling come after sizing and fonts, so an auto-sized control is still measured
  // for its text while hidden.
  if (row.look & kHidden) control.Hide();
  if (row.look & kDisabled) control.SetEnabled(false);
  if (row.color != kNoColor) control.SetColor(row.color);
}

}  // namespace

// The client area is fixed at 495 by 359, and the form is centred.
TWizardWindow::TWizardWindow(ui::TBackend& backend)
    : form_(std::make_unique<ui::TForm>(backend, ui::TForm::Window)) {
  form_->SetName("wizard");
  form_->SetClientSize(kWizardClientWidth, kWizardClientHeight);
  form_->SetCentred(true);
  // Rows are created in table order, which is also slot order. Every control except passwordEdit
  // is made here; it waits for CreatePasswordEdit.
  for (const TLayoutRow& row : kLayout)
    if (!(row.look & kCreatedLater)) Create(row.slot);
}

void TWizardWindow::Create(TSlot slot) {
  const TLayoutRow& row = kLayout[Index(slot)];
  // Control throws if the parent's slot is still empty, so a child listed before its parent would
  // stop construction with a logic_error.
  ui::TControl& parent = row.parent == kWindow ? *form_ : Control(row.parent);
  ui::TControl& control = Make(parent, row.kind);
  control.SetName(row.name);
  Place(control, row.bounds);
  ApplyLook(control, row);
  // Only after this store do Has, Control and the typed accessors see the slot as built.
  controls_[Index(slot)] = &control;
}

// The Has check means a second call makes no second edit. Each call still sets the edit's options
// again and returns the same control.
ui::TEdit& TWizardWindow::CreatePasswordEdit(unsigned options) {
  // Its parent, passwordGroup, was made by the constructor, so the parent lookup in Create
  // succeeds here.
  if (!Has(TSlot::PasswordEdit)) Create(TSlot::PasswordEdit);
  ui::TEdit& edit = Edit(TSlot::PasswordEdit);
  edit.SetOptions(options);
  return edit;
}

const char* TWizardWindow::NameOf(TSlot slot) { return kLayout[Index(slot)].name; }

ui::TControl& TWizardWindow::Control(TSlot slot) const {
  // at throws std::out_of_range for an index past the array. A slot that is in range but not yet
  // created throws the logic_error below instead, naming the control.
  ui::TControl* control = controls_.at(Index(slot));
  if (!control) throw std::logic_error(std::string("the wizard has no ") + NameOf(slot) + " yet");
  return *control;
}

template <class T>
T& TWizardWindow::As(TSlot slot, TControlKind kind) const {
  ui::TControl& control = Control(slot);
  // Checked against the control's own Kind, so the static_cast below only ever turns a control
  // into its real class.
  if (control.Kind() != kind) throw std::logic_error(std::string(NameOf(slot)) + " is another kind of control");
  return static_cast<T&>(control);
}

ui::TLabel& TWizardWindow::Label(TSlot slot) const { return As<ui::TLabel>(slot, K::Label); }
ui::TButton& TWizardWindow::Button(TSlot slot) const { return As<ui::TButton>(slot, K::Button); }
ui::TCheckBox& TWizardWindow::Check(TSlot slot) const { return As<ui::TCheckBox>(slot, K::CheckBox); }
ui::TRadioButton& TWizardWindow::Radio(TSlot slot) const { return As<ui::TRadioButton>(slot, K::RadioButton); }
ui::TPanel& TWizardWindow::Panel(TSlot slot) const { return As<ui::TPanel>(slot, K::Panel); }
ui::TEdit& TWizardWindow::Edit(TSlot slot) const { return As<ui::TEdit>(slot, K::Edit); }
ui::TRichEdit& TWizardWindow::RichEdit(TSlot slot) const { return As<ui::TRichEdit>(slot, K::RichEdit); }
ui::TListView& TWizardWindow::List(TSlot slot) const { return As<ui::TListView>(slot, K::ListView); }
ui::TProgressBar& TWizardWindow::Bar(TSlot slot) const { return As<ui::TProgressBar>(slot, K::ProgressBar); }
ui::TPaintBox& TWizardWindow::PaintBox(TSlot slot) const { return As<ui::TPaintBox>(slot, K::PaintBox); }

// Finds the first "&" only. For "R&ead me" the result is "R&" followed by "&ead me", giving
// "R&&ead me". A message without "&" comes back unchanged, and later ampersands are left alone.
std::string CheckBoxCaption(const std::string& message) {
  const size_t ampersand = message.find('&');
  if (ampersand == std::string::npos) return message;
  // The first part keeps the found "&" and the second part starts with it again, so it appears
  // twice in the caption.
  return message.substr(0, ampersand + 1) + message.substr(ampersand);
}

}  // namespace orv
