#include "engine/commands.h"

#include "engine/macros.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "engine/system_steps.h"

namespace orv {

namespace {

constexpr int kCommandsMessage = 57;
constexpr unsigned kWaitStepMs = 50;

// Waits for a started program to end, letting the wizard's messages through
// every 50 ms so that it keeps painting; there is no time limit, since the
// user can still cancel. Returns the program's exit code.
uint32_t WaitForEnd(TRunContext& state, os::TStartedProcess& process) {
  while (process.Wait(kWaitStepMs) == os::TWaitResult::TimedOut) state.os.process.PumpMessages();
  return process.ExitCode();
}

// Starts one command; returns the number of failed items.
int RunCommand(TRunContext& state, const TCommandEntry& command, int32_t e) {
  const os::TExecuteRequest request = CommandRequest(state, command);
  os::TExecuteResult result = state.os.changes.Execute(request);
  if (!result.started) {
    state.log.Write("command ", e + 1, " ", Quoted(request.file), ": FAILED: could not be started");
    return 1;
  }
  if (!result.process) {
    state.log.Write("command ", e + 1, " ", Quoted(request.file), ": started");
    return 0;
  }
  const uint32_t code = WaitForEnd(state, *result.process);
  state.log.Write("command ", e + 1, " ", Quoted(request.file), ": ended with exit code ", code);
  return 0;
}

}  // namespace

std::string FolderPart(const std::string& path) {
  const auto separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

os::TExecuteRequest CommandRequest(TRunContext& state, const TCommandEntry& command) {
  os::TExecuteRequest request;
  request.file = ExpandMacros(state, command.file);
  request.parameters = ExpandMacros(state, command.parameters);
  request.folder = FolderPart(request.file);
  request.show = command.show.value;
  request.wait = command.wait.value;
  return request;
}

int RunCommandPhase(TStepContext& context, int timing) {
  TRunContext& state = context.state;
  context.progress.ShowStatus(state.Message(kCommandsMessage));
  state.os.process.PumpMessages();
  // The list continues with the uninstall commands, which only the uninstall
  // log passes on.
  const TEntryList& commands = state.record.lists[kSectionCommands];
  const TEntryRange range = InstallationCommands(state.record);
  int failed = 0;
  for (int32_t e = range.first; e < range.end; ++e) {
    const TCommandEntry command = ReadCommandEntry(commands, e);
    if (command.timing != timing) continue;
    failed += RunCommand(state, command, e);
    context.progress.Step();
  }
  return failed;
}

}  // namespace orv
