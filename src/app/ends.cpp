// The program's ends: every one runs the work folder cleanup and closes the
// install log before the process ends.
#include "app/package_items.h"
#include "app/setup_state.h"
#include "base/exit_codes.h"
#include "engine/finish_actions.h"

namespace orv {

void EndSetup(TSetupState& state, int code) {
  state.workFolder.Cleanup();
  state.log.Write("end: exit code ", code);
  state.log.Close();
  os::Terminate(state.os.process, code);
}

void CorruptPackageExit(TSetupState& state) {
  state.workFolder.Cleanup();
  state.log.Write("end: the setup files are corrupted, exit code ", static_cast<int>(kExitCorrupt));
  state.log.Close();
  state.os.process.MessageBox(state.os.process.ApplicationWindow(), kCorruptMessage, "Error",
                              os::kMbOk | os::kMbIconError);
  os::Terminate(state.os.process, kExitCorrupt);
}

void EndAfterRun(TSetupState& state, const TRunResult& result) {
  if (result.outcome == TRunOutcome::Damaged) CorruptPackageExit(state);
  EndSetup(state, ExitCodeOf(result));
}

void RunSilentInstallation(TSetupState& state) {
  UseDefaultDestination(state);
  EndAfterRun(state, RunInstallation(state, nullptr));
}

void RunEndStep(TSetupState& state, const TWizardChoices& wizard, int exitCode) {
  RunFinishActions(state, wizard);
  EndSetup(state, exitCode);
}

}  // namespace orv
