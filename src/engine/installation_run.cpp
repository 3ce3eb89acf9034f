/*
 * Runs the installation. It first checks the settings checksum and the file data, then runs the
 * commands before installation, the extraction and the later phases in a fixed order, adding up
 * the failed items each one reports. A cancel from the installing page is checked before any
 * change and after each whole phase. A stop ends the run with the failures counted so far. A full
 * run cleans the work folder, fills the bar and turns the failure count into the outcome that
 * ExitCodeOf maps to an exit code.
 */
#include "engine/installation_run.h"

#include "format/digest.h"
#include "engine/extraction.h"
#include "format/file_data_check.h"
#include "engine/macros.h"
#include "engine/progress.h"
#include "base/exit_codes.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "engine/installed_files.h"
#include "engine/system_steps.h"
#include "engine/wizard_choices.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// Messages of the status line.
constexpr int kFoldersMessage = 80;
constexpr int kRegistryMessage = 37;
constexpr int kShortcutsMessage = 38;
constexpr int kUninstallLogMessage = 39;
constexpr int kIniMessage = 60;
constexpr int kComponentMessage = 58;
constexpr int kFinishingMessage = 40;

// A short pause so that the full bar can be seen before the run returns.
constexpr unsigned kFullBarWaitMs = 100;

// The timing values that pick which commands RunCommandPhase runs.
enum TCommandTiming { kBeforeInstallation = 0, kAfterInstallation = 1 };

bool VerifySettingsChecksum(TRunContext& state) {
  const auto& settings = state.record.settings;
  // The checksum computed over the settings must equal the text stored under the checksum setting.
  if (SettingsChecksum(settings) == settings.Text(setting::Checksum)) return true;
  state.log.Write("settings checksum: mismatch");
  return false;
}

// A damaged file-data block would otherwise be found halfway through the
// extraction, after earlier files were replaced.
bool VerifyFileData(TRunContext& state) {
  const auto& settings = state.record.settings;
  const int32_t files = HeldEntries(state.record.lists[kSectionFiles]);
  // A package without files needs no file data, so the setup file is not opened at all.
  if (files == 0) return true;
  TStream* setupFile = state.ProgramFile();
  // A setup file that cannot be opened counts as damaged data.
  if (!setupFile) {
    state.log.Write("file data check: the setup program's own file cannot be opened");
    return false;
  }
  const TFileDataCheck check = CheckFileData(*setupFile, state.package, settings.Flag(setting::SingleBlock), files,
                                             [&state] { state.os.process.PumpMessages(); });
  if (check.intact) {
    state.log.Write("file data check: every chunk intact");
    return true;
  }
  state.log.Write("file data check: ", check.problem, " at offset ", check.offset);
  return false;
}

int CreateFolderEntries(TStepContext& context) {
  TRunContext& state = context.state;
  context.progress.ShowStatus(state.Message(kFoldersMessage));
  const TEntryList& folders = state.record.lists[kSectionFolders];
  int failures = 0;
  for (int32_t i = 0; i < HeldEntries(folders); ++i) {
    const std::string path = ExpandMacros(state, ReadFolderEntry(folders, i).path);
    const bool made = os::CreateFolders(state.os.files, path);
    // A folder that fails is counted, and the loop goes on with the rest.
    if (!made) ++failures;
    state.log.Write("folder ", i + 1, " ", Quoted(path), made ? ": present" : ": FAILED: could not be created");
    context.progress.Step();
  }
  return failures;
}

int RunUninstallLogPhase(TStepContext& context) {
  TRunContext& state = context.state;
  // With the flag off, the phase takes no progress step; with it on, the whole log takes one step.
  if (!state.record.settings.Flag(setting::WriteUninstallLog)) return 0;
  context.progress.ShowStatus(state.Message(kUninstallLogMessage));
  const int failures = RunUninstallLogStep(context);
  context.progress.Step();
  return failures;
}

int RegisterComponents(TStepContext& context) {
  TRunContext& state = context.state;
  // The component count switches the registration on as well.
  if (!state.record.settings.Flag(setting::ComponentCount)) return 0;
  const TEntryList& components = state.record.lists[kSectionComponents];
  int failures = 0;
  for (int32_t i = 0; i < HeldEntries(components); ++i) {
    const std::string path = ExpandMacros(state, ReadComponentEntry(components, i).path);
    context.progress.ShowStatus(state.Message(kComponentMessage) + path);
    failures += RegisterComponent(context, path);
    context.progress.Step();
  }
  return failures;
}

int RunCommandsBefore(TStepContext& context) { return RunCommandPhase(context, kBeforeInstallation); }
int RunCommandsAfter(TStepContext& context) { return RunCommandPhase(context, kAfterInstallation); }

// The phases after the extraction, in their order: each with its status
// text (0 for none of the run's own) and the step that counts its failures.
struct TPhase {
  const char* name;
  int status;
  int (*run)(TStepContext&);
};

// ChangeTheMachine runs these in this order, and each phase finishes before the cancel check that
// follows it.
constexpr TPhase kPhasesAfterExtraction[] = {
    {"folders", 0, CreateFolderEntries},
    {"registry", kRegistryMessage, RunRegistryStep},
    {"fonts", 0, RunFontStep},
    {"shortcuts", kShortcutsMessage, RunShortcutStep},
    {"uninstall log", 0, RunUninstallLogPhase},
    {"INI entries", kIniMessage, RunIniStep},
    {"components", 0, RegisterComponents},
    {"commands after installation", 0, RunCommandsAfter},
};

// A cancel from the installing page takes effect between two phases, each
// of which is whole; what was done stays done.
bool CancelledAfter(TRunContext& state, const TProgress& progress, const char* phase) {
  if (!progress.CancelRequested()) return false;
  state.log.Write("installation stopped: cancelled by the user after the ", phase, " phase");
  return true;
}

// The steps from the commands before installation to those after it; counts
// the items that failed. Damaged file data, a cancelled disk prompt or the
// user's cancel stops the run.
TStepEnd ChangeTheMachine(TStepContext& context, TProgress& progress, os::TWindow owner, int& failures) {
  TRunContext& state = context.state;
  failures = RunCommandsBefore(context);
  if (CancelledAfter(state, progress, "commands before installation")) return TStepEnd::Cancelled;
  const TExtractionResult extracted = ExtractFiles(state, progress, context.installedFiles, owner);
  failures += extracted.failures;
  // A damaged or cancelled extraction ends the run here with the failures counted so far. The
  // extraction handles the cancel itself, so no cancel check follows it.
  if (extracted.end != TStepEnd::Finished) return extracted.end;
  for (const TPhase& phase : kPhasesAfterExtraction) {
    if (phase.status) progress.ShowStatus(state.Message(phase.status));
    failures += phase.run(context);
    // The cancel check comes after the phase, so a cancel during the last phase still returns
    // Cancelled once that phase is done.
    if (CancelledAfter(state, progress, phase.name)) return TStepEnd::Cancelled;
  }
  return TStepEnd::Finished;
}

TRunResult Stopped(TStepEnd end, int failures) {
  // Any end other than Cancelled is reported as Damaged.
  return {end == TStepEnd::Cancelled ? TRunOutcome::Cancelled : TRunOutcome::Damaged, failures};
}

}  // namespace

int ExitCodeOf(const TRunResult& result) {
  switch (result.outcome) {
    case TRunOutcome::Finished: return kExitFinished;
    case TRunOutcome::ItemsFailed: return kExitItemsFailed;
    case TRunOutcome::Damaged: return kExitCorrupt;
    case TRunOutcome::Cancelled: return kExitCancelled;
  }
  // An outcome outside the four gets the corrupt-package code.
  return kExitCorrupt;
}

TRunResult RunInstallation(TRunContext& state, TInstallPage* page) {
  const auto& settings = state.record.settings;
  TProgress progress(state.os.process, state.log, page);
  progress.SetMaximum(settings.Integer(setting::ProgressSteps));
  // The checksum is checked first, and on a mismatch the file data is not read. Either failure
  // ends the run as Damaged, with no change made and 0 failures.
  if (!VerifySettingsChecksum(state) || !VerifyFileData(state)) return {TRunOutcome::Damaged, 0};
  if (progress.CancelRequested()) {
    state.log.Write("installation stopped: cancelled by the user before any change");
    return {TRunOutcome::Cancelled, 0};
  }
  state.log.Write("installation: destination ", Quoted(state.destinationFolder), ", ",
                  settings.Integer(setting::FileCount), " files");
  const TInitialChoices initialChoices(settings);
  TInstalledFiles installed;
  // Without an installing page, the choices come from the settings' initial values and the
  // application window owns the prompts.
  TStepContext context{state, progress, page ? page->Choices() : initialChoices, installed};
  const os::TWindow owner = page ? page->Window() : state.os.process.ApplicationWindow();
  int failures = 0;
  const TStepEnd end = ChangeTheMachine(context, progress, owner, failures);
  if (end != TStepEnd::Finished) return Stopped(end, failures);
  progress.ShowStatus(state.Message(kFinishingMessage));
  // The work folder is cleaned only on a finished run; a stopped run has already returned.
  state.workFolder.Cleanup();
  progress.Fill();
  state.os.process.Sleep(kFullBarWaitMs);
  state.log.Write("installation finished: ", failures, failures == 1 ? " item" : " items", " failed");
  // The outcome is Finished only when nothing failed; one failure or more makes it ItemsFailed.
  return {failures > 0 ? TRunOutcome::ItemsFailed : TRunOutcome::Finished, failures};
}

void UseDefaultDestination(TRunContext& state) {
  // The DefaultFolder setting, with its macros expanded, becomes the destination folder.
  state.destinationFolder = DestinationFolderValue(ExpandMacros(state, state.record.settings.Text(setting::DefaultFolder)));
}

}  // namespace orv
