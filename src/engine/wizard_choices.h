// The wizard's controls as the installation reads them: the start-menu folder
// and the shortcut check boxes for the shortcut step, the finish options for
// the end step. The wizard implements this over its real controls.
#pragma once

#include <string>

#include "format/settings.h"
#include "format/setting_names.h"

namespace orv {

class TWizardChoices {
 public:
  virtual ~TWizardChoices() = default;
  // The start-menu edit's text, used as it stands.
  virtual std::string StartMenuFolder() const = 0;
  // The check box that turns the start-menu shortcuts off.
  virtual bool NoShortcuts() const = 0;
  // The three check boxes of the shortcuts page, checked or not, shown or not.
  virtual bool DesktopShortcut() const = 0;
  virtual bool StartMenuShortcut() const = 0;
  virtual bool QuickLaunchShortcut() const = 0;
  // The finish page's check boxes and the restart-now radio button.
  virtual bool Launch() const = 0;
  virtual bool Readme() const = 0;
  virtual bool WebSite() const = 0;
  virtual bool RestartNow() const = 0;
  // Hides the wizard's own windows (the wizard and the background) before the
  // finish actions start other programs.
  virtual void HideWindows() const {}
};

// The controls in the states the wizard gives them before the user touches
// anything: what an installation reads when no wizard is on screen.
class TInitialChoices : public TWizardChoices {
 public:
  explicit TInitialChoices(const TSettings& settings) : settings_(settings) {}

  std::string StartMenuFolder() const override;
  bool NoShortcuts() const override { return false; }
  bool DesktopShortcut() const override { return true; }
  bool StartMenuShortcut() const override { return true; }
  bool QuickLaunchShortcut() const override { return true; }
  bool Launch() const override { return settings_.Flag(setting::LaunchTicked); }
  bool Readme() const override { return settings_.Flag(setting::ReadmeTicked); }
  bool WebSite() const override { return settings_.Flag(setting::WebSiteTicked); }
  bool RestartNow() const override { return false; }

 private:
  const TSettings& settings_;
};

}  // namespace orv
