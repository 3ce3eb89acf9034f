// A simulated machine with a setup state whose record the test fills list by
// list, a recording installing page and wizard choices the test sets: the
// ground on which the system-change steps run one at a time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "os/sim/sim.h"
#include "app/setup_state.h"
#include "engine/installed_files.h"
#include "engine/system_steps.h"
#include "engine/wizard_choices.h"

namespace orv::test {

// The installing page as a step sees it: what it showed and how often it
// stepped, in order ("status: ..." and "step").
class TRecordingProgress : public TStepProgress {
 public:
  void ShowStatus(const std::string& text) override { events.push_back("status: " + text); }
  void Step() override {
    events.push_back("step");
    ++steps;
  }
  std::vector<std::string> events;
  int steps = 0;
};

// Wizard choices a test sets directly.
struct TTestChoices : TWizardChoices {
  std::string startMenuFolder = "Product";
  bool noShortcuts = false, desktop = true, startMenu = true, quickLaunch = true;
  bool launch = false, readme = false, webSite = false, restartNow = false;
  mutable int hides = 0;

  std::string StartMenuFolder() const override { return startMenuFolder; }
  bool NoShortcuts() const override { return noShortcuts; }
  bool DesktopShortcut() const override { return desktop; }
  bool StartMenuShortcut() const override { return startMenu; }
  bool QuickLaunchShortcut() const override { return quickLaunch; }
  bool Launch() const override { return launch; }
  bool Readme() const override { return readme; }
  bool WebSite() const override { return webSite; }
  bool RestartNow() const override { return restartNow; }
  void HideWindows() const override { ++hides; }
};

class SystemTest : public ::testing::Test {
 protected:
  SystemTest() : state(machine.Os()) {
    state.record.lists[kSectionMessages] = TEntryList(1, kMessagesPerLanguage);
    for (int m = 1; m <= kMessagesPerLanguage; ++m)
      state.record.lists[kSectionMessages].Texts().push_back("msg" + std::to_string(m) + " ");
    state.messages.Install(state.record.lists[kSectionMessages], 0);
    state.destinationFolder = "C:\\Program Files\\Product\\";
  }

  // Fills a list of the record and the setting that counts its entries.
  void SetList(TSection section, int countSetting, const std::vector<std::vector<std::string>>& entries) {
    const int stride = SectionInfo(section).stride;
    TEntryList list(stride, static_cast<int32_t>(entries.size()));
    for (const auto& entry : entries) {
      EXPECT_EQ(static_cast<int>(entry.size()), stride) << SectionInfo(section).name;
      list.Texts().insert(list.Texts().end(), entry.begin(), entry.end());
    }
    state.record.lists[section] = list;
    Setting(countSetting, std::to_string(entries.size()));
  }
  void Setting(int index, const std::string& text) { state.record.settings.Set(index, text); }

  TStepContext Context() { return TStepContext{state, progress, choices, installed}; }

  std::string ReadText(const std::string& path) {
    const auto bytes = machine.files.ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteText(const std::string& path, const std::string& text) {
    machine.files.WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
  }

  static int EndCode(const std::function<void()>& run) { return sim::EndCode(run); }

  sim::TSimMachine machine;
  TSetupState state;
  TRecordingProgress progress;
  TTestChoices choices;
  TInstalledFiles installed;
};

}  // namespace orv::test
