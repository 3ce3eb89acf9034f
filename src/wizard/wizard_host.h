// What the program around the wizard does at the wizard's ends. The wizard
// never ends the process itself: it tells its host, which cleans up, writes
// the log and ends with the right exit code.
#pragma once

#include "engine/installation_run.h"
#include "engine/wizard_choices.h"

namespace orv {

class TWizardHost {
 public:
  virtual ~TWizardHost() = default;
  // The installation run stopped early: the package is damaged or the user
  // cancelled.
  virtual void RunStopped(const TRunResult& result) = 0;
  // The end step: the finish actions the choices ask for, then the end.
  virtual void EndStep(const TWizardChoices& choices, int exitCode) = 0;
  // The wizard ends without finish actions: a confirmed cancel, or the
  // finish page closed.
  virtual void EndWizard(int exitCode) = 0;
};

}  // namespace orv
