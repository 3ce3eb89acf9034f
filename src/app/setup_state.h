// The session: what the start-up builds and every later stage reads, that
// is the installation run's state, plus what only the start-up needs (the
// setup record's bytes and the language dialog); and the program's ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/installation_run.h"
#include "engine/language_chooser.h"
#include "engine/run_context.h"

namespace orv {

class TWizardChoices;

struct TSetupState : TRunContext {
  using TRunContext::TRunContext;

  std::vector<uint8_t> setupRecordData;
  // The language dialog; the program entry or a test provides it.
  TLanguageChooser* languageChooser = nullptr;
};

// Ends the process with the given code after the work folder cleanup.
[[noreturn]] void EndSetup(TSetupState& state, int code);
// The program itself failed (out of memory, a thread or a window it could not
// make): cleanup, the failure in the log and in a message box naming it, and
// an exit code of its own, so that a deployment tool does not take it for a
// damaged package.
[[noreturn]] void InternalFailureExit(TSetupState& state, const std::string& what);
inline std::string InternalFailureMessage(const std::string& what) {
  return "Setup could not continue: " + what + ".";
}
// The one report of a damaged package: cleanup, the fixed English message box
// owned by the application window, exit code 2.
[[noreturn]] void CorruptPackageExit(TSetupState& state);
// Ends the process as an installation run's result asks: the corrupt-package
// exit for a damaged package, otherwise the run's exit code.
[[noreturn]] void EndAfterRun(TSetupState& state, const TRunResult& result);
// The silent installation: the default destination, the run, the end.
[[noreturn]] void RunSilentInstallation(TSetupState& state);
// The end step: the finish actions the wizard's controls ask for, then the
// end with the exit code the installation earned.
[[noreturn]] void RunEndStep(TSetupState& state, const TWizardChoices& wizard, int exitCode);

}  // namespace orv
