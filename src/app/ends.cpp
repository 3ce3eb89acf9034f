// The program's ends: every one runs the work folder cleanup and closes the
// install log before the process ends.
#include "app/package_items.h"
#include "app/setup_state.h"
#include "base/exit_codes.h"
#include "engine/finish_actions.h"
#include "engine/wizard_choices.h"
#include "format/setting_names.h"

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
  state.os.process.MessageBox(state.os.process.ApplicationWindow(), kCorruptMessage, "Error",
                              os::kMbOk | os::kMbIconError);
  state.log.Close();
  os::Terminate(state.os.process, kExitCorrupt);
}

void InternalFailureExit(TSetupState& state, const std::string& what) {
  state.workFolder.Cleanup();
  state.log.Write("end: internal failure: ", what, ", exit code ", static_cast<int>(kExitInternal));
  state.os.process.MessageBox(state.os.process.ApplicationWindow(), InternalFailureMessage(what), "Error",
                              os::kMbOk | os::kMbIconError);
  state.log.Close();
  os::Terminate(state.os.process, kExitInternal);
}

void EndAfterRun(TSetupState& state, const TRunResult& result) {
  if (result.outcome == TRunOutcome::Damaged) CorruptPackageExit(state);
  EndSetup(state, ExitCodeOf(result));
}

namespace {

// A package that asks for a restart has not finished its work until the
// machine restarts; deployment tools read that from the code, which an item
// failure still outranks.
int WithRestartDue(TSetupState& state, int code, bool restarting) {
  if (code != kExitFinished || restarting || !state.record.settings.Flag(setting::OfferRestart)) return code;
  state.log.Write("the package asks for a restart, which is still to come");
  return kExitRestartDue;
}

}  // namespace

void RunSilentInstallation(TSetupState& state) {
  UseDefaultDestination(state);
  const TRunResult result = RunInstallation(state, nullptr);
  if (result.outcome == TRunOutcome::Finished) EndSetup(state, WithRestartDue(state, ExitCodeOf(result), false));
  EndAfterRun(state, result);
}

void RunEndStep(TSetupState& state, const TWizardChoices& wizard, int exitCode) {
  RunFinishActions(state, wizard);
  EndSetup(state, WithRestartDue(state, exitCode, wizard.RestartNow()));
}

}  // namespace orv
