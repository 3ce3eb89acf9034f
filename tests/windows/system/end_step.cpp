// The end step on the real system, without a package or a wizard: the finish
// options and the restart as the words choose them, with the install log, so
// that the tests under Wine see the program started and the restart reached.
// Run it in a prefix of its own: Wine answers a forced restart by ending
// every program of the prefix.
//   orvendstep <log path> [launch=<target>] [readme=<target>] [web=<address>] [restart]
#include <string>

#include "os/win32/file_system.h"
#include "os/win32/process.h"
#include "os/win32/registry.h"
#include "os/win32/system.h"
#include "os/win32/system_changes.h"
#include "app/setup_state.h"
#include "engine/finish_actions.h"
#include "engine/wizard_choices.h"
#include "ui/win32/backend.h"

namespace {

struct TChosen : orv::TWizardChoices {
  bool launch = false, readme = false, webSite = false, restart = false;
  std::string StartMenuFolder() const override { return {}; }
  bool NoShortcuts() const override { return false; }
  bool DesktopShortcut() const override { return false; }
  bool StartMenuShortcut() const override { return false; }
  bool QuickLaunchShortcut() const override { return false; }
  bool Launch() const override { return launch; }
  bool Readme() const override { return readme; }
  bool WebSite() const override { return webSite; }
  bool RestartNow() const override { return restart; }
};

// "name=value" words set the option's setting and tick its control.
void Choose(orv::TSetupState& state, TChosen& chosen, const std::string& word) {
  auto& settings = state.record.settings;
  const auto equals = word.find('=');
  const std::string name = word.substr(0, equals);
  const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
  if (name == "launch") { settings.Set(39, "1"); settings.Set(43, value); chosen.launch = true; }
  if (name == "readme") { settings.Set(79, "1"); settings.Set(47, value); chosen.readme = true; }
  if (name == "web") { settings.Set(36, "1"); settings.Set(37, value); chosen.webSite = true; }
  if (name == "restart") { settings.Set(52, "1"); chosen.restart = true; }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  orv::win32::TWin32FileSystem files;
  // Wired as the program's entry wires it.
  orv::ui::win32::TWin32Backend ui;
  orv::win32::TWin32Process process([&ui] { ui.PumpPendingMessages(); });
  orv::win32::TWin32Registry registry;
  orv::win32::TWin32System system;
  orv::win32::TWin32SystemChanges changes;
  orv::TSetupState state(orv::os::TOs{files, process, registry, system, changes});
  for (int offer : {36, 39, 52, 79}) state.record.settings.Set(offer, "0");
  state.log.Open(files.Open(argv[1], orv::os::TOpenMode::Create), system);
  TChosen chosen;
  for (int i = 2; i < argc; ++i) Choose(state, chosen, argv[i]);
  orv::RunEndStep(state, chosen, 0);
}
