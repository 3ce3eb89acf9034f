// The program's ends: every one runs the work folder cleanup and closes the
// install log before the process ends.
#include "app/package_items.h"
#include "app/setup_state.h"
#include "base/exit_codes.h"
#include "engine/finish_actions.h"
#include "engine/free_space.h"
#include "engine/macros.h"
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


// What the destination page checks for a person, a silent run checks before
// its first change: a relative path would land wherever the setup was
// started from, and a missing drive or a full disk would fail item by item.
// A package without a default folder installs into no destination of its
// own, and there is nothing to check.
bool DestinationAcceptable(TSetupState& state) {
  if (ExpandMacros(state, state.record.settings.Text(setting::DefaultFolder)).empty()) return true;
  const std::string& destination = state.destinationFolder;
  const char* refusal = nullptr;
  if (!IsAbsoluteDestination(destination)) {
    refusal = "it is not a full path (a drive with its backslash, or a network share)";
  } else if (NearestExistingFolder(state.os.files, destination).empty()) {
    refusal = "its drive or share does not exist";
  } else {
    const int64_t required = ReadInteger64(state.record.settings.Text(setting::RequiredSpace));
    const TSpaceCheck space = CheckFreeSpace(state.os.files, destination, required);
    if (!space.enough) {
      state.log.Write("destination ", Quoted(destination), " refused: ", space.free, " bytes free at ",
                      Quoted(space.asked), ", ", required, " needed");
      return false;
    }
  }
  if (refusal) state.log.Write("destination ", Quoted(destination), " refused: ", refusal);
  return refusal == nullptr;
}

}  // namespace

void RunSilentInstallation(TSetupState& state) {
  UseDefaultDestination(state);
  if (!DestinationAcceptable(state)) EndSetup(state, kExitRefused);
  const TRunResult result = RunInstallation(state, nullptr);
  if (result.outcome == TRunOutcome::Finished) EndSetup(state, WithRestartDue(state, ExitCodeOf(result), false));
  EndAfterRun(state, result);
}

void RunEndStep(TSetupState& state, const TWizardChoices& wizard, int exitCode) {
  RunFinishActions(state, wizard);
  EndSetup(state, WithRestartDue(state, exitCode, wizard.RestartNow()));
}

}  // namespace orv
