// A simulated machine with an installer placed on it and the start-up's state
// read from it, for the tests of the extraction and the installation run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/macros.h"
#include "engine/progress.h"
#include "os/sim/sim.h"
#include "sim_setup.h"
#include "app/package_items.h"
#include "app/setup_state.h"
#include "base/exit_codes.h"
#include "engine/extraction.h"
#include "engine/installation_run.h"
#include "engine/wizard_choices.h"
#include "install_package.h"

namespace orv::test {

// The installing page as the run sees it, recording what it is told.
class TRecordingPage : public TInstallPage {
 public:
  explicit TRecordingPage(const TSettings& settings) : choices_(settings) {}
  void SetStatus(const std::string& text) override {
    statuses.push_back(text);
    if (onStatus) onStatus(text);
  }
  void SetProgressRange(int32_t maximum) override { range = maximum; }
  void SetProgressPosition(int32_t position) override { positions.push_back(position); }
  os::TWindow Window() override { return kWindow; }
  const TWizardChoices& Choices() override { return choices_; }
  // What the wizard does after a good run.
  void ShowNextPage() {
    ++nextPages;
    if (onNextPage) onNextPage();
  }

  static constexpr os::TWindow kWindow = 0x3A17;
  std::vector<std::string> statuses;
  int32_t range = -1;
  std::vector<int32_t> positions;
  int nextPages = 0;
  std::function<void()> onNextPage;
  // Runs with every status text, as the page shows it: tests act there
  // between two steps of the run.
  std::function<void(const std::string&)> onStatus;

 private:
  TInitialChoices choices_;
};

class InstallTest : public ::testing::Test {
 protected:
  static constexpr const char* kSetupFolder = "C:\\Downloads\\";

  // Puts the setup program and its disk files next to each other.
  void Place(const TBuiltInstaller& built) {
    machine.files.WriteFile(machine.files.modulePath, built.setup);
    for (size_t d = 0; d < built.disks.size(); ++d) machine.files.WriteFile(DiskPath(static_cast<int>(d) + 2), built.disks[d]);
  }

  // Builds the package, places it, and reads it the way the start-up does.
  TBuiltInstaller Prepare() {
    TBuiltInstaller built = package.Build();
    Place(built);
    LoadState();
    return built;
  }

  void LoadState() {
    state = std::make_unique<TSetupState>(machine.Os());
    state->workFolder.Create();
    LoadPackage(*state);
    TRecordReader reader(state->setupRecordData);
    state->record.ReadAll(reader);
    state->messages.Install(state->record.lists[kSectionMessages], 0);
    state->startup.languageName = "English";
    state->destinationFolder = "C:\\Target\\";
  }

  static std::string DiskPath(int disk) { return std::string(kSetupFolder) + "disk" + std::to_string(disk) + ".pak"; }

  static int EndCode(const std::function<void()>& run) { return sim::EndCode(run); }

  // What the program does with a run's result: a damaged package or a
  // cancel ends it, a finished run hands over to the page after the
  // installing page.
  void ActOn(const TRunResult& result, TRecordingPage* page) {
    if (result.outcome == TRunOutcome::Damaged || result.outcome == TRunOutcome::Cancelled)
      EndAfterRun(*state, result);
    if (page) page->ShowNextPage();
  }

  // Every file under a folder of the simulated machine, as host paths, for
  // comparing a machine before and after.
  std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> names;
    const auto root = machine.files.HostPath(folder);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); ++it)
      names.push_back(std::filesystem::relative(it->path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The extraction step alone, ended as the program ends it; returns the
  // number of failed files.
  int ExtractAndEnd(TRecordingPage& page, TInstalledFiles& installed) {
    TProgress progress(machine.process, state->log, &page);
    progress.SetMaximum(27);
    const TExtractionResult result = ExtractFiles(*state, progress, installed, page.Window());
    if (result.end == TStepEnd::Damaged) CorruptPackageExit(*state);
    if (result.end == TStepEnd::Cancelled) EndSetup(*state, kExitCancelled);
    return result.failures;
  }

  std::vector<uint8_t> Read(const std::string& path) { return machine.files.ReadFile(path); }

  // An existing file with its own content, time and attributes.
  void Existing(const std::string& path, const std::string& content, int64_t time, uint32_t attributes = 32) {
    machine.files.WriteFile(path, Bytes(content));
    machine.files.SetFileTimes(path, time, time, time);
    machine.files.SetAttributes(path, attributes);
  }

  // Whether a failed or finished file left its temporary file in a folder.
  bool TemporaryFilesLeft(const std::string& folder) {
    for (const auto& name : machine.files.ListFiles(folder))
      if (name.rfind("~setup", 0) == 0) return true;
    return false;
  }

  test::TSimSetupMachine machine;
  TInstallPackage package;
  std::unique_ptr<TSetupState> state;
};

}  // namespace orv::test
