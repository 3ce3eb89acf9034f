#include "app/startup.h"

#include <exception>
#include <new>

#include "engine/macros.h"
#include "engine/installation_run.h"
#include "app/checks.h"
#include "app/command_line.h"
#include "app/language.h"
#include "wizard/background_window.h"
#include "wizard/dialog_language_chooser.h"
#include "base/exit_codes.h"
#include "app/package_items.h"
#include "app/quiet_boxes.h"
#include "engine/registry_variables.h"
#include "app/setup_state.h"
#include "app/switches.h"
#include "format/setting_names.h"
#include "app/wizard_session.h"

namespace orv {

namespace {

// "test" as the first argument, exactly and case-sensitively, starts the
// builder next to the setup program's folder instead of installing.
bool IsTestMode(const std::vector<std::string>& words) {
  return words.size() > 1 && words[1] == "test";
}

constexpr int kShowNormal = 1;

void StartLog(TSetupState& state, const TSwitches& switches, const std::string& commandLine) {
  if (!switches.logPath) return;
  // A log asked for in a folder that is not there yet is still written.
  const std::string folder = os::FolderOf(*switches.logPath);
  if (!folder.empty()) os::CreateFolders(state.os.files, folder);
  if (!state.log.Open(state.os.files.Open(*switches.logPath, os::TOpenMode::Create), state.os.system)) return;
  state.log.Write("setup started: ", Quoted(commandLine));
  state.log.Write("program file: ", Quoted(state.os.files.ModulePath()));
  if (state.workFolder.Path().empty())
    state.log.Write("work folder: none, it could not be made");
  else
    state.log.Write("work folder: ", Quoted(state.workFolder.Path()));
  for (const std::string& argument : switches.ignored) state.log.Write("argument ignored: ", Quoted(argument));
}

void LogSettings(TSetupState& state) {
  if (!state.log.On()) return;
  for (int i = 0; i < kSettingCount; ++i) {
    const std::string& text = state.record.settings.Text(i);
    // The password digest stays out of the log.
    if (i == setting::PasswordDigest)
      state.log.Write("setting ", i, " = ", text.empty() ? "(empty)" : "(set, not shown)");
    else
      state.log.Write("setting ", i, " = ", Quoted(text));
  }
}

void LogLists(TSetupState& state, bool recordEnded) {
  if (!state.log.On()) return;
  state.log.Write("setup record: ", recordEnded ? "read to its end"
                                                : "data left after the last list (a count may be wrong)");
  for (int s = kSectionRegistryEntries; s < kSectionCount; ++s) {
    const TEntryList& list = state.record.lists[static_cast<size_t>(s)];
    state.log.Write("list ", SectionInfo(static_cast<TSection>(s)).name, ": ", list.Count(),
                    " entries, ", list.Texts().size(), " texts read");
  }
}

// A password-protected setup never runs silently: it ends at once, quietly.
void RefuseSilentPassword(TSetupState& state) {
  if (!state.startup.silent || state.record.settings.Text(setting::PasswordDigest).empty()) return;
  state.log.Write("silent mode refused: the setup has an installation password");
  EndSetup(state, kExitRefused);
}

// The title on the application window, which stands on the taskbar unless
// the setup runs silently.
void ShowSetupTitle(TSetupState& state, TBackgroundWindow& background) {
  state.startup.setupTitle = ExpandMacros(state, state.record.settings.Text(setting::SetupTitle));
  state.os.process.SetApplicationTitle(state.startup.setupTitle);
  background.SetCaption(state.startup.setupTitle);
  state.os.process.ShowApplicationWindow(!state.startup.silent);
  state.log.Write("setup title: ", Quoted(state.startup.setupTitle));
}

void ReadSettingsAndVariables(TSetupState& state, TRecordReader& reader) {
  state.record.ReadSettings(reader);
  LogSettings(state);
  state.record.ReadRegistryVariables(reader);
  state.registryVariables = ResolveRegistryVariables(
      state.os.registry, state.record.lists[kSectionRegistryVariables], state.log);
}

// Steps 2 to 14: from the work folder to the wizard, which ends the process.
[[noreturn]] void RunSequence(TSetupState& state, const TSwitches& switches, const std::string& commandLine,
                              TBackgroundWindow& background, ui::TBackend& ui) {
  state.workFolder.Create();
  StartLog(state, switches, commandLine);
  LoadPackage(state);
  TRecordReader reader(state.setupRecordData);
  ReadSettingsAndVariables(state, reader);
  state.startup.silent = state.record.settings.Flag(setting::SilentDefault);
  ApplySwitches(state, switches);
  RefuseSilentPassword(state);
  ShowSetupTitle(state, background);
  state.record.ReadLists(reader);
  LogLists(state, reader.AtEnd());
  ChooseLanguage(state);
  RunStartupChecks(state);
  background.Prepare(state);
  state.log.Write("start-up done");
  // Silent, no window appears: the installation runs at once, as the hidden
  // wizard would run it.
  if (state.startup.silent) RunSilentInstallation(state);
  RunWizard(state, ui, background);
}

}  // namespace

void RunSetup(os::TOs services, ui::TBackend& ui) {
  TDialogLanguageChooser languageChooser(ui);
  TBackgroundWindow background(ui);
  const std::string commandLine = services.process.CommandLine();
  const auto words = SplitCommandLine(commandLine);
  if (IsTestMode(words)) {
    services.process.WinExec("..\\orvanta.exe", kShowNormal);
    os::Terminate(services.process, kExitFinished);
  }
  const TSwitches switches = ScanSwitches(words);
  // The list of switches, for a person who asks; nothing is installed.
  if (switches.help) {
    if (!switches.silent) services.process.MessageBox(0, kSwitchesHelp, "Setup", os::kMbOk | os::kMbIconInformation);
    os::Terminate(services.process, kExitFinished);
  }
  TQuietBoxes quiet(services.process);
  TSetupState state(switches.suppressBoxes
                        ? os::TOs{services.files, quiet, services.registry, services.system, services.changes}
                        : services);
  quiet.SetLog(&state.log);
  state.languageChooser = &languageChooser;
  // A damaged package is reported where it is found; what comes out of here
  // is a failure of the program itself, which has its own report and code.
  try {
    RunSequence(state, switches, commandLine, background, ui);
  } catch (const os::TProcessEnded&) {
    throw;
  } catch (const std::bad_alloc&) {
    InternalFailureExit(state, "out of memory");
  } catch (const std::exception& error) {
    InternalFailureExit(state, error.what());
  } catch (...) {
    InternalFailureExit(state, "an unknown error");
  }
}

}  // namespace orv
