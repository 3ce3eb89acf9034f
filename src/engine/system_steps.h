// The steps of the installation run that change the machine outside the
// extracted files, as the run calls them, and what the run lends them: the
// installing page's status line and progress step, the wizard's choices and
// the installed-files list. Each step writes every item's outcome to the
// install log and returns the number of items that failed, which the run adds
// up for its exit code.
#pragma once

#include <string>

#include "engine/installed_files.h"
#include "engine/wizard_choices.h"

namespace orv {

struct TRunContext;

// The installing page as the steps use it; the installation run provides it.
class TStepProgress {
 public:
  virtual ~TStepProgress() = default;
  // Sets the status line; it is painted at the next processing of messages.
  virtual void ShowStatus(const std::string& text) = 0;
  // Advances the progress bar by one and lets pending messages through.
  virtual void Step() = 0;
};

struct TStepContext {
  TRunContext& state;
  TStepProgress& progress;
  const TWizardChoices& wizard;
  TInstalledFiles& installedFiles;
};

// Registry entries, one progress step each (the run shows the status first).
int RunRegistryStep(TStepContext& context);
// Fonts: status line and progress step per font entry.
int RunFontStep(TStepContext& context);
// Shortcuts, one progress step per entry; saved shortcuts join the
// installed-files list.
int RunShortcutStep(TStepContext& context);
// The uninstaller trailer and the uninstall log; takes the installed-files
// list. The run shows the status before and makes the progress step after.
int RunUninstallLogStep(TStepContext& context);
// INI entries, one progress step each.
int RunIniStep(TStepContext& context);
// Registers one component (the run's loop shows the status line and makes the
// progress step); returns the number of failed items, 0 or 1.
int RegisterComponent(TStepContext& context, const std::string& path);
// The installation commands of a timing (0 before the files, 1 after
// everything else): the status line, then each command and a progress step.
int RunCommandPhase(TStepContext& context, int timing);

}  // namespace orv
