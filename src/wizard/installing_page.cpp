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

void TWizard::SetStatus(const std::string& text) { window_.Label(TSlot::StatusLabel).SetText(text); }

void TWizard::SetProgressRange(int32_t maximum) { window_.Bar(TSlot::ProgressBar).SetRange(0, maximum); }

void TWizard::SetProgressPosition(int32_t position) { window_.Bar(TSlot::ProgressBar).SetProgress(position); }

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
void TWizard::HideWindows() const { window_.Form().Hide(); }

}  // namespace orv
