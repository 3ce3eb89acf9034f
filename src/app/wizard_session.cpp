#include "app/wizard_session.h"

#include "wizard/wizard.h"

namespace orv {

namespace {

// The wizard's ends are the program's: each cleans up, closes the log and
// ends with its code.
class TSetupWizardHost : public TWizardHost {
 public:
  explicit TSetupWizardHost(TSetupState& state) : state_(state) {}
  void RunStopped(const TRunResult& result) override { EndAfterRun(state_, result); }
  void EndStep(const TWizardChoices& choices, int exitCode) override { RunEndStep(state_, choices, exitCode); }
  void EndWizard(int exitCode) override { EndSetup(state_, exitCode); }

 private:
  TSetupState& state_;
};

}  // namespace

void RunWizard(TSetupState& state, ui::TBackend& ui, TBackgroundWindow& background) {
  TSetupWizardHost host(state);
  TWizard wizard(state, ui, host, &background);
  wizard.BuildPageList();
  ui.RunMessageLoop();
  // The loop ended without any of the wizard's ends: the system asked the
  // program to quit.
  state.log.Write("the message loop ended before the wizard did");
  EndSetup(state, wizard.ExitCode());
}

}  // namespace orv
