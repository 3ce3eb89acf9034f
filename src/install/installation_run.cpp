/*
 * Drives the installation from its checks to the hand-over. RunInstallation sets the progress
 * range and then checks the settings checksum and the whole file-data block. On failure, either
 * check goes to the corrupt-package exit before any step touches the machine. ChangeTheMachine
 * then runs the steps in a fixed order through one TStepContext and sums the failure counts they
 * return. After the work folder cleanup, the bar is filled and held briefly. HandOver then either
 * ends the program with an exit code chosen by the failure count or moves the wizard on.
 */
#include "install/installation_run.h"

#include <cstdlib>

#include "install/digest.h"
#include "install/extraction.h"
#include "install/file_data_check.h"
#include "install/macros.h"
#include "install/progress.h"
#include "startup/exit_codes.h"
#include "startup/setup_state.h"
#include "system/entries.h"
#include "system/installed_files.h"
#include "system/system_steps.h"
#include "system/wizard_choices.h"

namespace orv {

namespace {

// Settings the run reads.
constexpr int kComponentCount = 20;  // also switches registration on
constexpr int kLanguageCount = 26;
constexpr int kSingleBlock = 34;
constexpr int kChecksum = 35;
constexpr int kProgressSteps = 48;
constexpr int kWriteUninstallLog = 56;
constexpr int kDefaultFolder = 58;
constexpr int kFileCount = 67;

// Messages of the status line.
constexpr int kFoldersMessage = 80;
constexpr int kRegistryMessage = 37;
constexpr int kShortcutsMessage = 38;
constexpr int kUninstallLogMessage = 39;
constexpr int kIniMessage = 60;
constexpr int kComponentMessage = 58;
constexpr int kFinishingMessage = 40;

// How long the filled bar stays on screen before the hand-over.
constexpr unsigned kFullBarWaitMs = 100;

enum TCommandTiming { kBeforeInstallation = 0, kAfterInstallation = 1 };

void VerifySettingsChecksum(TSetupState& state) {
  const auto& settings = state.record.settings;
  // The stored checksum text must equal the one computed from the settings for the run to go on.
  if (SettingsChecksum(settings) == settings.Text(kChecksum)) return;
  state.log.Write("settings checksum: mismatch");
  CorruptPackageExit(state);
}

// A damaged file-data block would otherwise be found halfway through the
// extraction, after earlier files were replaced.
void VerifyFileData(TSetupState& state) {
  const auto& settings = state.record.settings;
  const int32_t files = HeldEntries(state.record.lists[kSectionFiles]);
  // With no file entries there is no data to check, and the setup file is not opened.
  if (files == 0) return;
  auto setupFile = state.os.files.Open(state.os.files.ModulePath(), os::TOpenMode::Read);
  if (!setupFile) CorruptPackageExit(state);
  // Reads the setup program's own file; the callback pumps messages so the window keeps handling
  // them during a long check.
  const TFileDataCheck check = CheckFileData(*setupFile, state.package, settings.Flag(kSingleBlock), files,
                                             [&state] { state.os.process.PumpMessages(); });
  setupFile.reset();
  if (check.intact) {
    state.log.Write("file data check: every chunk intact");
    return;
  }
  // The log names the problem and its offset before the program ends.
  state.log.Write("file data check: ", check.problem, " at offset ", check.offset);
  CorruptPackageExit(state);
}

int CreateFolderEntries(TStepContext& context) {
  TSetupState& state = context.state;
  context.progress.ShowStatus(state.Message(kFoldersMessage));
  const TEntryList& folders = state.record.lists[kSectionFolders];
  int failures = 0;
  for (int32_t i = 0; i < HeldEntries(folders); ++i) {
    const std::string path = ExpandMacros(state, folders.Text(i, 0));
    const bool made = os::CreateFolders(state.os.files, path);
    // A failing folder adds one failure but the loop goes on.
    if (!made) ++failures;
    state.log.Write("folder ", i + 1, " ", Quoted(path), made ? ": present" : ": FAILED: could not be created");
    // The bar steps once per folder entry, whether or not the folder was made.
    context.progress.Step();
  }
  return failures;
}

int RunUninstallLogPhase(TStepContext& context) {
  TSetupState& state = context.state;
  // Without the flag, the phase shows no status and takes no progress step.
  if (!state.record.settings.Flag(kWriteUninstallLog)) return 0;
  context.progress.ShowStatus(state.Message(kUninstallLogMessage));
  const int failures = RunUninstallLogStep(context);
  // One progress step for the whole phase, taken after its failures are known.
  context.progress.Step();
  return failures;
}

int RegisterComponents(TStepContext& context) {
  TSetupState& state = context.state;
  // Each component gets its own status text with the expanded path appended, and one progress
  // step.
  if (!state.record.settings.Flag(kComponentCount)) return 0;
  const TEntryList& components = state.record.lists[kSectionComponents];
  int failures = 0;
  for (int32_t i = 0; i < HeldEntries(components); ++i) {
    const std::string path = ExpandMacros(state, components.Text(i, 0));
    context.progress.ShowStatus(state.Message(kComponentMessage) + path);
    failures += RegisterComponent(context, path);
    context.progress.Step();
  }
  return failures;
}

// The steps from the commands before installation to those after it; returns
// the number of items that failed.
int ChangeTheMachine(TStepContext& context, TProgress& progress, os::TWindow owner) {
  TSetupState& state = context.state;
  // The before-commands run ahead of the extraction and the after-commands run last. Each status
  // text is shown just before the steps it names.
  int failures = RunCommandPhase(context, kBeforeInstallation);
  failures += ExtractFiles(state, progress, context.installedFiles, owner);
  failures += CreateFolderEntries(context);
  progress.ShowStatus(state.Message(kRegistryMessage));
  failures += RunRegistryStep(context);
  failures += RunFontStep(context);
  progress.ShowStatus(state.Message(kShortcutsMessage));
  failures += RunShortcutStep(context);
  failures += RunUninstallLogPhase(context);
  progress.ShowStatus(state.Message(kIniMessage));
  failures += RunIniStep(context);
  failures += RegisterComponents(context);
  failures += RunCommandPhase(context, kAfterInstallation);
  return failures;
}

void HandOver(TSetupState& state, TInstallPage* page, int failures) {
  state.log.Write("installation finished: ", failures, failures == 1 ? " item" : " items", " failed");
  // Silent mode or a missing page ends the program: kExitItemsFailed when any item failed,
  // kExitFinished otherwise.
  if (state.startup.silent || !page) EndSetup(state, failures > 0 ? kExitItemsFailed : kExitFinished);
  page->ShowNextPage();
}

}  // namespace

void RunInstallation(TSetupState& state, TInstallPage* page) {
  const auto& settings = state.record.settings;
  TProgress progress(state.os.process, state.log, page);
  progress.SetMaximum(settings.Integer(kProgressSteps));
  VerifySettingsChecksum(state);
  VerifyFileData(state);
  state.log.Write("installation: destination ", Quoted(state.destinationFolder), ", ",
                  settings.Integer(kFileCount), " files");
  const TInitialChoices initialChoices(settings);
  TInstalledFiles installed;
  // Uses the page's choices when a page is given, otherwise choices built from the settings;
  // initialChoices lives as long as context.
  TStepContext context{state, progress, page ? page->Choices() : initialChoices, installed};
  // Owner of the insert-disk prompts: the page's window, or the application window when there is
  // no page.
  const os::TWindow owner = page ? page->Window() : state.os.process.ApplicationWindow();
  const int failures = ChangeTheMachine(context, progress, owner);
  progress.ShowStatus(state.Message(kFinishingMessage));
  state.workFolder.Cleanup(settings.Integer(kLanguageCount));
  progress.Fill();
  state.os.process.Sleep(kFullBarWaitMs);
  HandOver(state, page, failures);
}

void RunSilentInstallation(TSetupState& state) {
  state.destinationFolder = DestinationFolderValue(ExpandMacros(state, state.record.settings.Text(kDefaultFolder)));
  RunInstallation(state, nullptr);
  // A run without a page always ends the program; this is never reached.
  std::abort();
}

}  // namespace orv
