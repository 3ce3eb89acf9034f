#include "engine/finish_actions.h"

#include "engine/macros.h"
#include "engine/windows_version.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "engine/commands.h"
#include "engine/wizard_choices.h"
#include "format/setting_names.h"

namespace orv {

namespace {

constexpr int kShowWindow = 5;  // SW_SHOW
// WinExec's results below this are errors.
constexpr unsigned kFirstStarted = 32;
// From this Windows version class on (ME and the NT family) a restart needs
// the shutdown privilege.
constexpr int kFirstPrivilegeClass = 3;

void EnterFolderOf(TRunContext& state, const std::string& target) {
  const std::string folder = FolderPart(target);
  if (!folder.empty()) state.os.changes.SetCurrentFolder(folder);
}

// Tried as a command line first; a document makes that fail and is then
// opened with its associated program.
void Launch(TRunContext& state, const std::string& target) {
  EnterFolderOf(state, target);
  const unsigned result = state.os.process.WinExec(LaunchCommandLine(state.os.files, target), kShowWindow);
  bool started = result >= kFirstStarted;
  if (!started) started = state.os.changes.OpenDocument(target);
  state.log.Write("finish: launch ", Quoted(target), started ? ": started" : ": FAILED: could not be started");
}

void OpenReadme(TRunContext& state, const std::string& target) {
  EnterFolderOf(state, target);
  const bool opened = state.os.changes.OpenDocument(target);
  state.log.Write("finish: readme ", Quoted(target), opened ? ": opened" : ": FAILED: could not be opened");
}

void OpenWebSite(TRunContext& state, const std::string& address) {
  const bool opened = state.os.changes.OpenDocument(address);
  state.log.Write("finish: web site ", Quoted(address), opened ? ": opened" : ": FAILED: could not be opened");
}

void RestartComputer(TRunContext& state) {
  if (VersionClass(state) >= kFirstPrivilegeClass) {
    const bool enabled = state.os.changes.EnableShutdownPrivilege();
    state.log.Write("finish: shutdown privilege ", enabled ? "enabled" : "not enabled");
  }
  // Written before the request, since a granted restart may end this process
  // before the call returns.
  state.log.Write("finish: restart requested");
  if (!state.os.changes.Restart()) state.log.Write("finish: restart refused");
}

}  // namespace

// The system reads an unquoted command line word by word: for
// C:\Program Files\Tool\tool.exe it would first try C:\Program.exe, which
// anybody could have put there. The program's path is therefore always
// quoted: the longest beginning (up to a blank) that names an existing file is
// the program and the rest its arguments; when none exists, the whole target
// is taken as the program, which then fails to start rather than starting
// something else.
std::string LaunchCommandLine(os::TFileSystem& files, const std::string& target) {
  if (target.empty() || target.front() == '"' || target.find_first_of(" \t") == std::string::npos) return target;
  for (size_t end = target.size(); end != std::string::npos && end > 0;
       end = target.find_last_of(" \t", end - 1)) {
    const std::string program = target.substr(0, end);
    if (files.FileExists(program)) return "\"" + program + "\"" + target.substr(end);
  }
  return "\"" + target + "\"";
}

void RunFinishActions(TRunContext& state, const TWizardChoices& wizard) {
  const TSettings& settings = state.record.settings;
  wizard.HideWindows();
  state.os.process.ShowApplicationWindow(false);
  if (settings.Flag(setting::OfferLaunch) && wizard.Launch())
    Launch(state, ExpandMacros(state, settings.Text(setting::LaunchTarget)));
  if (settings.Flag(setting::OfferReadme) && wizard.Readme())
    OpenReadme(state, ExpandMacros(state, settings.Text(setting::Readme)));
  if (settings.Flag(setting::OfferWebSite) && wizard.WebSite())
    OpenWebSite(state, ExpandMacros(state, settings.Text(setting::WebAddress)));
  if (settings.Flag(setting::OfferRestart) && wizard.RestartNow()) RestartComputer(state);
}

}  // namespace orv
