// The page flow: showing the page at the current position, the Next and Back
// buttons, the close query, the free-space check and the finish page.
#include "base/exit_codes.h"
#include "format/digest.h"
#include "format/setting_names.h"
#include "wizard/close_up.h"
#include "engine/free_space.h"
#include "wizard/ready_summary.h"
#include "wizard/wizard.h"

namespace orv {

namespace {

// The panels that hold pages; the one of the current page shows.
constexpr TSlot kPagePanels[] = {
    TSlot::WelcomeFinishPanel, TSlot::LicencePanel, TSlot::InformationPanel,
    TSlot::DestinationPanel,   TSlot::StartMenuPanel, TSlot::ShortcutsPanel,
    TSlot::ReadyPanel,         TSlot::InstallingPanel, TSlot::PasswordPanel,
};

// What an inner page has and the welcome and finish pages do not.
constexpr TSlot kInnerFrame[] = {TSlot::HeaderPanel, TSlot::BackButton, TSlot::SeparatorLine,
                                 TSlot::BrandingLabel};

// The window's outer width: the client area and the two 3-pixel borders of
// its fixed frame. The separator line ends 20 pixels short of it.
constexpr int kOuterWidth = kWizardClientWidth + 6;
constexpr int kSeparatorGap = 20;

constexpr int kInstallCaption = 26;
constexpr int kFinishLargeTextHeight = 65;

}  // namespace

void TWizard::ShowPage() {
  const TPageKind kind = CurrentPage();
  state_.log.Write("page: ", LookOf(kind).name);
  ShowFrame(kind);
  ShowHeader(kind);
  ShowPageContent(kind);
  UpdateNext(kind);
  if (position_ + 1 < pages_.size() && pages_[position_ + 1] == kInstallingPage)
    window_.Button(TSlot::NextButton).SetText(Message(kInstallCaption));
  PumpMessages();
  if (kind == kInstallingPage) RunInstallingPage();
  if (kind == kEndStep) host_.EndStep(*this, ExitCode());
}

void TWizard::ShowFrame(TPageKind kind) {
  const bool inner = IsInnerPage(kind);
  for (TSlot slot : kInnerFrame) window_.Control(slot).SetVisible(inner);
  if (inner) LayOutSeparator();
  window_.Control(TSlot::BackButton).SetEnabled(position_ > 0);
  if (kind == kEndStep) return;
  const TSlot shown = LookOf(kind).panel;
  for (TSlot panel : kPagePanels)
    if (panel != shown) window_.Control(panel).Hide();
  window_.Control(shown).Show();
}

void TWizard::ShowHeader(TPageKind kind) {
  const TPageLook& look = LookOf(kind);
  if (look.title) window_.Label(TSlot::HeaderTitle).SetText(Message(look.title));
  if (look.subtitle) window_.Label(TSlot::HeaderSubtitle).SetText(Message(look.subtitle));
  if (look.next) window_.Button(TSlot::NextButton).SetText(Message(look.next));
}

void TWizard::ShowPageContent(TPageKind kind) {
  switch (kind) {
    case kPasswordPage: {
      ui::TEdit& edit = window_.Edit(TSlot::PasswordEdit);
      edit.SetColor(ui::kColorWhite);
      edit.SetFocus();
      break;
    }
    case kReadyPage: ShowReadySummary(); break;
    case kInstallingPage:
      window_.Label(TSlot::InstallingLabel).SetText(Message(5));
      window_.Control(TSlot::BackButton).SetEnabled(false);
      break;
    case kFinishPage: SetUpFinishPage(); break;
    default: break;
  }
}

// Next follows the rule of the page shown, whichever way the user came: a
// page left with Next disabled (a destination on a missing drive) does not
// leave the page before it without a way on.
void TWizard::UpdateNext(TPageKind kind) {
  bool enabled = true;
  switch (kind) {
    case kPasswordPage: enabled = PasswordMatches(); break;
    case kDestinationPage:
      enabled = DestinationUsable(state_.os.files, window_.Edit(TSlot::DestinationEdit).Text());
      break;
    case kStartMenuPage: enabled = !window_.Edit(TSlot::StartMenuEdit).Text().empty(); break;
    case kInstallingPage: enabled = false; break;
    default: break;
  }
  window_.Control(TSlot::NextButton).SetEnabled(enabled);
}

// Only the digest is compared; the password typed is never kept elsewhere.
bool TWizard::PasswordMatches() const {
  if (!window_.Has(TSlot::PasswordEdit)) return false;
  return TextDigest(window_.Edit(TSlot::PasswordEdit).Text()) == Settings().Text(setting::PasswordDigest);
}

// The separator runs from the end of the branding text to near the window's
// right edge.
void TWizard::LayOutSeparator() {
  const ui::TRect& branding = window_.Control(TSlot::BrandingLabel).Bounds();
  const int left = branding.left + branding.width;
  ui::TControl& line = window_.Control(TSlot::SeparatorLine);
  line.SetBounds(left, line.Bounds().top, kOuterWidth - left - kSeparatorGap, line.Bounds().height);
}

void TWizard::ShowReadySummary() {
  const auto& w = window_;
  const auto box = [&w](TSlot slot) { return TSummaryBox{w.Check(slot).Checked(), w.Check(slot).Visible()}; };
  TSummaryChoices choices;
  choices.destination = w.Edit(TSlot::DestinationEdit).Text();
  choices.startMenuShortcuts = Settings().Flag(setting::StartMenuShortcuts);
  choices.noShortcuts = w.Check(TSlot::NoShortcutsCheck).Checked();
  choices.startMenuFolder = w.Edit(TSlot::StartMenuEdit).Text();
  choices.shortcutOptions = Settings().Flag(setting::ShortcutOptions);
  choices.desktop = box(TSlot::DesktopCheck);
  choices.startMenu = box(TSlot::StartMenuShortcutCheck);
  choices.quickLaunch = box(TSlot::QuickLaunchCheck);
  w.RichEdit(TSlot::SummaryBox).SetPlainText(ReadySummary(state_.messages, choices));
}

void TWizard::SetUpFinishPage() {
  const TSettings& s = Settings();
  auto& w = window_;
  auto& launch = w.Check(TSlot::LaunchCheck);
  auto& readme = w.Check(TSlot::ReadmeCheck);
  auto& webSite = w.Check(TSlot::WebSiteCheck);
  launch.SetVisible(s.Flag(setting::OfferLaunch));
  readme.SetVisible(s.Flag(setting::OfferReadme));
  webSite.SetVisible(s.Flag(setting::OfferWebSite));
  const bool restart = s.Flag(setting::OfferRestart);
  if (restart) {
    w.Radio(TSlot::RestartNowRadio).SetText(Message(66));
    w.Radio(TSlot::RestartLaterRadio).SetText(Message(67));
    for (TSlot slot : {TSlot::RestartNowRadio, TSlot::RestartLaterRadio}) {
      w.Control(slot).Show();
      w.Control(slot).SetColor(ui::kColorWhite);
    }
  }
  w.Label(TSlot::LargeText).SetText(Message(restart ? 79 : 7));
  w.Label(TSlot::LargeTitle).SetText(Message(6));
  ui::TControl& text = w.Control(TSlot::LargeText);
  text.SetSize(text.Bounds().width, kFinishLargeTextHeight);
  for (ui::TCheckBox* box : {&launch, &readme, &webSite}) box->SetColor(ui::kColorWhite);
  CloseUpFinishBoxes(launch, readme, webSite);
  w.Control(TSlot::NextButton).SetEnabled(true);
  w.Control(TSlot::NextButton).SetFocus();
  w.Control(TSlot::CancelButton).SetEnabled(false);
  w.Control(TSlot::BrandingLabel).Hide();
}

void TWizard::OnNext() {
  const TPageKind kind = CurrentPage();
  if (!window_.Control(TSlot::NextButton).Enabled()) return;
  if (kind == kDestinationPage) {
    if (window_.Edit(TSlot::DestinationEdit).Text().empty() || !RoomForDestination()) return ShowPage();
  }
  if (position_ + 1 < pages_.size()) ++position_;
  ShowPage();
}

void TWizard::OnBack() {
  if (!window_.Control(TSlot::BackButton).Visible() || position_ == 0) return;
  --position_;
  ShowPage();
}

// Too little room: the user hears which drive or share lacks it and stays.
bool TWizard::RoomForDestination() {
  const std::string destination = window_.Edit(TSlot::DestinationEdit).Text();
  const int64_t required = Settings().Integer(setting::RequiredSpace);
  const TSpaceCheck check = CheckFreeSpace(state_.os.files, destination, required);
  if (check.enough) return true;
  state_.log.Write("free space: ", check.free, " bytes at ", Quoted(check.asked.empty() ? check.volume.root : check.asked),
                   ", ", required, " needed");
  state_.os.process.MessageBox(window_.Form().Handle(), Message(8) + check.volume.name + Message(48), Message(42),
                               os::kMbIconError);
  return false;
}

// Closing the window (Cancel, Escape, the caption's button) ends the setup
// only with the user's word, and a running installation first stops at its
// next safe point.
bool TWizard::OnCloseQuery() {
  if (state_.startup.noCancel || cancelRequested_) return false;
  if (CurrentPage() == kFinishPage) {
    host_.EndWizard(ExitCode());
    return false;
  }
  const int answer = state_.os.process.MessageBox(window_.Form().Handle(), Message(46), state_.startup.setupTitle,
                                                  os::kMbYesNo | os::kMbIconWarning);
  if (answer != os::kIdYes) return false;
  if (running_) {
    cancelRequested_ = true;
    state_.log.Write("cancel confirmed during the installation");
  } else {
    state_.log.Write("cancel confirmed on the ", LookOf(CurrentPage()).name, " page");
    host_.EndWizard(kExitCancelled);
  }
  return false;
}

void TWizard::OnNotice() {
  noticeTimer_.SetEnabled(false);
  state_.os.process.MessageBox(window_.Form().Handle(), Settings().Text(setting::StartupNotice),
                               state_.startup.setupTitle, os::kMbIconInformation);
}

}  // namespace orv
