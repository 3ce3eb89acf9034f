#include "wizard/wizard.h"

#include "base/exit_codes.h"
#include "engine/macros.h"
#include "format/setting_names.h"
#include "ui/gradient.h"
#include "wizard/close_up.h"
#include "wizard/work_file_reader.h"

namespace orv {

namespace {

// The notice timer fires once, a moment after the wizard appears.
constexpr unsigned kNoticeDelayMs = 255;
// Package images by item kind: the header and side pictures, the page icons.
constexpr int kHeaderImage = 4;
constexpr int kSideImage = 5;
constexpr int kDestinationImage = 7;
constexpr int kShortcutsImage = 8;
constexpr int kPasswordImage = 9;
// The icons keep black as their see-through colour.
constexpr uint32_t kIconTransparent = 0x000000;
// The header's gradient covers its left part and ends in (nearly) the
// header's own colour.
constexpr int kHeaderGradientWidth = 170, kHeaderGradientHeight = 58;
// Folder number of the Quick Launch folder.
constexpr int kQuickLaunchFolder = 7;
// Without the side picture the large texts take its place.
constexpr int kWideLeft = 20, kWideWidth = 400;
// The edit option bits there are.
constexpr unsigned kEditOptionBits = 0xFFF;

// A picture whose own top-left pixel marks what stays see-through, or an
// opaque one.
ui::TTransparency KeyedByTopLeft(bool keyed) {
  return keyed ? ui::TTransparency::OfTopLeftPixel() : ui::TTransparency::None();
}

}  // namespace

TWizard::TWizard(TRunContext& state, ui::TBackend& backend, TWizardHost& host, TBackgroundWindow* background)
    : state_(state),
      host_(host),
      background_(background),
      window_(backend),
      noticeTimer_(window_.Form().AddTimer(kNoticeDelayMs)) {
  for (const auto& [kind, image] : state.bitmaps) images_.emplace(kind, ui::TBitmap(image));
  AttachHandlers();
  FollowWithBackground();
}

void TWizard::FollowWithBackground() {
  if (!background_) return;
  ui::TForm& form = window_.Form();
  background_->onBringWizardToFront = [&form] { form.BringToFront(); };
  form.onMinimize = [this] { background_->WizardMinimised(); };
  form.onRestore = [this] { background_->WizardRestored(); };
  form.onActivateApp = [this] {
    if (!background_->Form().Visible()) background_->WizardRestored();
  };
}

void TWizard::AttachHandlers() {
  auto& w = window_;
  w.Form().onCloseQuery = [this] { return OnCloseQuery(); };
  w.Button(TSlot::NextButton).onClick = [this] { OnNext(); };
  w.Button(TSlot::BackButton).onClick = [this] { OnBack(); };
  w.Button(TSlot::CancelButton).onClick = [this] { window_.Form().Close(); };
  w.Edit(TSlot::DestinationEdit).onChange = [this] { OnDestinationChanged(); };
  w.Edit(TSlot::StartMenuEdit).onChange = [this] { OnStartMenuChanged(); };
  w.Button(TSlot::BrowseButton).onClick = [this] { OnBrowse(); };
  w.List(TSlot::StartMenuList).onClick = [this] { OnStartMenuPick(); };
  w.List(TSlot::StartMenuList).onKeyUp = [this] { OnStartMenuPick(); };
  w.Check(TSlot::NoShortcutsCheck).onClick = [this] { OnNoShortcutsClicked(); };
  auto& now = w.Radio(TSlot::RestartNowRadio);
  auto& later = w.Radio(TSlot::RestartLaterRadio);
  now.onClick = [&now, &later] { now.SetChecked(true), later.SetChecked(false); };
  later.onClick = [&now, &later] { later.SetChecked(true), now.SetChecked(false); };
  w.PaintBox(TSlot::DestinationIcon).onPaint = [this](ui::TCanvas& c) { PaintIcon(c, kDestinationImage); };
  w.PaintBox(TSlot::ShortcutsIcon).onPaint = [this](ui::TCanvas& c) { PaintIcon(c, kShortcutsImage); };
  w.PaintBox(TSlot::PasswordIcon).onPaint = [this](ui::TCanvas& c) { PaintIcon(c, kPasswordImage); };
  w.PaintBox(TSlot::HeaderImage).onPaint = [this](ui::TCanvas& c) { PaintHeader(c); };
  w.PaintBox(TSlot::SideImage).onPaint = [this](ui::TCanvas& c) { PaintSide(c); };
  noticeTimer_.onTimer = [this] { OnNotice(); };
}

void TWizard::PaintIcon(ui::TCanvas& canvas, int imageKind) {
  if (const ui::TBitmap* image = Image(imageKind))
    canvas.DrawBitmap(*image, 0, 0, ui::TTransparency::OfColor(kIconTransparent));
}

const ui::TBitmap* TWizard::Image(int kind) const {
  const auto image = images_.find(kind);
  return image == images_.end() ? nullptr : &image->second;
}

void TWizard::PaintHeader(ui::TCanvas& canvas) {
  const TSettings& s = Settings();
  if (s.Flag(setting::HeaderGradient))
    ui::PaintGradient(canvas, kHeaderGradientWidth, kHeaderGradientHeight, false,
                      static_cast<ui::TColor>(s.Integer(setting::HeaderGradientStart)),
                      static_cast<ui::TColor>(s.Integer(setting::HeaderColour)));
  const ui::TBitmap* image = Image(kHeaderImage);
  if (s.Flag(setting::HeaderImagePainted) && image)
    canvas.DrawBitmap(*image, s.Integer(setting::HeaderImageLeft), s.Integer(setting::HeaderImageTop),
                      KeyedByTopLeft(s.Flag(setting::HeaderImageTransparent)));
}

void TWizard::PaintSide(ui::TCanvas& canvas) {
  const TSettings& s = Settings();
  const ui::TBitmap* image = Image(kSideImage);
  if (s.Flag(setting::SideImage) && image)
    canvas.DrawBitmap(*image, s.Integer(setting::SideImageLeft), s.Integer(setting::SideImageTop),
                      KeyedByTopLeft(s.Flag(setting::SideImageTransparent)));
}

int TWizard::ExitCode() const { return runResult_ ? ExitCodeOf(*runResult_) : kExitCancelled; }

// Texts and states first, then the window and the first page: a package
// without pages to click through installs from the first page on, and the
// window shows it whole while it does.
void TWizard::BuildPageList() {
  window_.Form().SetText(state_.startup.setupTitle);
  window_.Form().SetOwner(state_.os.process.ApplicationWindow());
  pages_ = PageListOf(Settings());
  position_ = 0;
  SetUpWelcomePage();
  SetUpDocumentPage(TSlot::LicenceLabel, 18, TSlot::LicenceText, state_.startup.licenceKind);
  SetUpPasswordPage();
  SetUpDocumentPage(TSlot::InformationLabel, 82, TSlot::InformationText, state_.startup.informationKind);
  SetUpDestinationPage();
  SetUpStartMenuPage();
  SetUpShortcutBoxes();
  window_.Label(TSlot::ReadyLabel).SetText(Message(4));
  window_.Edit(TSlot::DestinationEdit).SetText(ExpandMacros(state_, Settings().Text(setting::DefaultFolder)));
  SetUpSideImage();
  SetUpFixedChoices();
  SetUpCaptions();
  SetUpHeader();
  window_.Button(TSlot::CancelButton).SetEnabled(!state_.startup.noCancel);
  window_.Form().Show();
  noticeTimer_.SetEnabled(Settings().Flag(setting::StartupNotice));
  ShowPage();
  // The password page keeps the focus in its edit, where the user types.
  const bool typing = CurrentPageIfBuilt() == kPasswordPage;
  if (!typing && window_.Button(TSlot::NextButton).Showing()) window_.Button(TSlot::NextButton).SetFocus();
  PumpMessages();
}

void TWizard::SetUpWelcomePage() {
  window_.Label(TSlot::LargeTitle).SetText(Message(1));
  window_.Label(TSlot::LargeText).SetText(Message(2));
}

// The licence and information pages show a document of the chosen language,
// which the start-up wrote as a work file; without it the box stays empty.
void TWizard::SetUpDocumentPage(TSlot label, int labelMessage, TSlot text, int itemKind) {
  window_.Label(label).SetText(Message(labelMessage));
  const TPageKind kind = label == TSlot::LicenceLabel ? kLicencePage : kInformationPage;
  if (std::find(pages_.begin(), pages_.end(), kind) == pages_.end()) return;
  window_.RichEdit(text).SetText(ReadShownFile(state_.os.files, state_.workFolder.WorkFile(itemKind)));
}

void TWizard::SetUpPasswordPage() {
  if (Settings().Text(setting::PasswordDigest).empty()) return;
  window_.Label(TSlot::PasswordLabel).SetText(Message(55));
  window_.Control(TSlot::PasswordGroup).SetText(Message(56));
  const auto options = static_cast<unsigned>(Settings().Integer(setting::PasswordEditOptions)) & kEditOptionBits;
  ui::TEdit& edit = window_.CreatePasswordEdit(options);
  edit.onChange = [this] {
    if (CurrentPage() == kPasswordPage) UpdateNext(kPasswordPage);
  };
}

void TWizard::SetUpDestinationPage() {
  window_.Control(TSlot::DestinationGroup).SetText(Message(29));
  window_.Label(TSlot::DestinationLabel).SetText(Message(3));
}

void TWizard::SetUpStartMenuPage() {
  if (!Settings().Flag(setting::StartMenuShortcuts)) return;
  if (Settings().Flag(setting::StartMenuPage)) {
    window_.Check(TSlot::NoShortcutsCheck).SetText(CheckBoxCaption(Message(28)));
    window_.Label(TSlot::StartMenuLabel).SetText(Message(19));
    FillStartMenuList();
  }
  window_.Edit(TSlot::StartMenuEdit).SetText(Settings().Text(setting::StartMenuFolder));
}

// The boxes offered are visible whether or not their page is in the list:
// the ready summary and the shortcut step read them all the same.
void TWizard::SetUpShortcutBoxes() {
  const TSettings& s = Settings();
  if (!s.Flag(setting::ShortcutOptions)) return;
  auto& desktop = window_.Check(TSlot::DesktopCheck);
  auto& startMenu = window_.Check(TSlot::StartMenuShortcutCheck);
  auto& quickLaunch = window_.Check(TSlot::QuickLaunchCheck);
  desktop.SetVisible(s.Flag(setting::OfferDesktopShortcut));
  startMenu.SetVisible(s.Flag(setting::OfferStartMenuShortcut));
  quickLaunch.SetVisible(s.Flag(setting::OfferQuickLaunchShortcut) &&
                         !MacroFolder(state_, kQuickLaunchFolder).empty());
  if (!s.Flag(setting::ShortcutsPage)) return;
  window_.Label(TSlot::ShortcutsLabel).SetText(Message(50));
  desktop.SetText(CheckBoxCaption(Message(31)));
  startMenu.SetText(CheckBoxCaption(Message(32)));
  quickLaunch.SetText(CheckBoxCaption(Message(33)));
  CloseUpShortcutBoxes(desktop, startMenu, quickLaunch);
}

// Without the side picture the texts take its place, and the finish page's
// options line up with them instead of standing where the picture ended.
void TWizard::SetUpSideImage() {
  if (Settings().Flag(setting::SideImage)) {
    window_.Control(TSlot::SideImage).SetColor(ui::kColorWhite);
    return;
  }
  window_.Control(TSlot::SideImage).Hide();
  for (TSlot slot : {TSlot::LargeTitle, TSlot::LargeText}) {
    ui::TControl& label = window_.Control(slot);
    label.SetBounds(kWideLeft, label.Bounds().top, kWideWidth, label.Bounds().height);
  }
  for (TSlot slot : {TSlot::LaunchCheck, TSlot::ReadmeCheck, TSlot::WebSiteCheck, TSlot::RestartNowRadio,
                     TSlot::RestartLaterRadio})
    window_.Control(slot).SetPosition(kWideLeft, window_.Control(slot).Bounds().top);
}

// A fixed destination or start-menu folder cannot be changed; the finish
// page's boxes start as the package says.
void TWizard::SetUpFixedChoices() {
  const TSettings& s = Settings();
  if (s.Flag(setting::DestinationFixed)) {
    window_.Control(TSlot::DestinationEdit).SetEnabled(false);
    window_.Control(TSlot::BrowseButton).SetEnabled(false);
  }
  if (s.Flag(setting::StartMenuFixed)) {
    window_.Control(TSlot::NoShortcutsCheck).SetEnabled(false);
    EnableStartMenuControls(false);
  }
  window_.Check(TSlot::LaunchCheck).SetChecked(s.Flag(setting::LaunchTicked));
  window_.Check(TSlot::ReadmeCheck).SetChecked(s.Flag(setting::ReadmeTicked));
  window_.Check(TSlot::WebSiteCheck).SetChecked(s.Flag(setting::WebSiteTicked));
}

void TWizard::SetUpCaptions() {
  window_.Button(TSlot::BrowseButton).SetText(Message(27));
  window_.Check(TSlot::LaunchCheck).SetText(CheckBoxCaption(Message(20)));
  window_.Check(TSlot::ReadmeCheck).SetText(CheckBoxCaption(Message(21)));
  window_.Check(TSlot::WebSiteCheck).SetText(CheckBoxCaption(Message(84)));
  window_.Button(TSlot::BackButton).SetText(Message(24));
  window_.Button(TSlot::CancelButton).SetText(Message(25));
  window_.Label(TSlot::BrandingLabel).SetText(ExpandMacros(state_, Settings().Text(setting::BrandingText)));
  LayOutSeparator();
}

void TWizard::SetUpHeader() {
  const TSettings& s = Settings();
  window_.Control(TSlot::HeaderTitle).SetPosition(s.Integer(setting::HeaderTitleLeft), s.Integer(setting::HeaderTitleTop));
  window_.Control(TSlot::HeaderSubtitle)
      .SetPosition(s.Integer(setting::HeaderSubtitleLeft), s.Integer(setting::HeaderSubtitleTop));
  window_.Control(TSlot::HeaderPanel).SetColor(static_cast<ui::TColor>(s.Integer(setting::HeaderColour)));
}

}  // namespace orv
