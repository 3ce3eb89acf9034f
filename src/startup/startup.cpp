#include "startup/startup.h"

#include "startup/command_line.h"
#include "startup/exit_codes.h"
#include "startup/package_items.h"
#include "startup/setup_state.h"

namespace orv {

namespace {

// "test" as the first argument, exactly and case-sensitively, starts the
// builder next to the setup program's folder instead of installing.
bool IsTestMode(const std::vector<std::string>& words) {
  return words.size() > 1 && words[1] == "test";
}

constexpr int kShowNormal = 1;

}  // namespace

void RunSetup(os::TOs services) {
  const auto words = SplitCommandLine(services.process.CommandLine());
  if (IsTestMode(words)) {
    services.process.WinExec("..\\orvanta.exe", kShowNormal);
    os::Terminate(services.process, kExitFinished);
  }
  TSetupState state(services);
  state.workFolder.Create();
  LoadPackage(state);
  TRecordReader reader(state.setupRecordData);
  state.record.ReadAll(reader);
  // Nothing after the package is read exists yet: end as a finished run.
  EndSetup(state, kExitFinished);
}

}  // namespace orv
