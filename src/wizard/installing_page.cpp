// The installing page: the installation run with this page's status label
// and progress bar, and the user's choices as the run and the finish actions
// read them from the wizard's controls.
#include "wizard/wizard.h"

namespace orv {

void TWizard::RunInstallingPage() {
  running_ = true;
  const TRunResult result = RunInstallation(state_, this);
  running_ = false;
  if (result.outcome == TRunOutcome::Damaged || result.outcome == TRunOutcome::Cancelled) {
    host_.RunStopped(result);
    return;
  }
  runResult_ = result;
  ++position_;
  ShowPage();
}

// Every change of the label or the bar costs the window system several round
// trips; with thousands of small files, showing each name and each step would
// take longer than writing the files. What passes quickly is held back and
// shown at most every kShowIntervalMs: when the next one comes, or when the
// run lets messages through. A phase's status and the bar's ends show at once.
void TWizard::SetStatus(const std::string& text) {
  heldStatus_.reset();
  window_.Label(TSlot::StatusLabel).SetText(text);
}

void TWizard::SetPassingStatus(const std::string& text) {
  heldStatus_ = text;
  if (ShowingDue()) ShowHeldBack();
}

void TWizard::SetProgressRange(int32_t maximum) { window_.Bar(TSlot::ProgressBar).SetRange(0, maximum); }

void TWizard::SetProgressPosition(int32_t position) {
  ui::TProgressBar& bar = window_.Bar(TSlot::ProgressBar);
  heldPosition_ = position;
  if (ShowingDue() || position <= bar.Min() || position >= bar.Max()) ShowHeldBack();
}

void TWizard::Refresh() {
  if ((heldStatus_ || heldPosition_) && ShowingDue()) ShowHeldBack();
}

void TWizard::ShowHeldBack() {
  if (heldStatus_) window_.Label(TSlot::StatusLabel).SetText(*heldStatus_);
  if (heldPosition_) window_.Bar(TSlot::ProgressBar).SetProgress(*heldPosition_);
  heldStatus_.reset();
  heldPosition_.reset();
  lastShown_ = state_.os.process.TickCount();
}

os::TWindow TWizard::Window() { return window_.Form().Handle(); }

std::string TWizard::StartMenuFolder() const { return window_.Edit(TSlot::StartMenuEdit).Text(); }
bool TWizard::NoShortcuts() const { return window_.Check(TSlot::NoShortcutsCheck).Checked(); }
bool TWizard::DesktopShortcut() const { return window_.Check(TSlot::DesktopCheck).Checked(); }
bool TWizard::StartMenuShortcut() const { return window_.Check(TSlot::StartMenuShortcutCheck).Checked(); }
bool TWizard::QuickLaunchShortcut() const { return window_.Check(TSlot::QuickLaunchCheck).Checked(); }
bool TWizard::Launch() const { return window_.Check(TSlot::LaunchCheck).Checked(); }
bool TWizard::Readme() const { return window_.Check(TSlot::ReadmeCheck).Checked(); }
bool TWizard::WebSite() const { return window_.Check(TSlot::WebSiteCheck).Checked(); }
bool TWizard::RestartNow() const { return window_.Radio(TSlot::RestartNowRadio).Checked(); }

// The finish actions start other programs; the wizard makes way for them.
void TWizard::HideWindows() const {
  window_.Form().Hide();
  if (background_) background_->HideForGood();
}

}  // namespace orv
