// The wizard on the simulated machine and the headless GUI: a package built
// in memory and read as the start-up reads it, a host that records the
// wizard's ends instead of ending, and the user's actions on the wizard's
// controls by slot.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/setting_names.h"
#include "install_fixture.h"
#include "ui/headless/headless_backend.h"
#include "wizard/wizard.h"

namespace orv::test {

// The digest of the password "abc".
constexpr const char* kPasswordDigest = "2X<";
constexpr const char* kQuickLaunch = "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";

// What the wizard asked its host to do; the host does not end anything.
class TRecordingHost : public TWizardHost {
 public:
  void RunStopped(const TRunResult& result) override { stopped = result; }
  void EndStep(const TWizardChoices& choices, int exitCode) override {
    endStepCode = exitCode;
    launch = choices.Launch();
    restartNow = choices.RestartNow();
  }
  void EndWizard(int exitCode) override { endCode = exitCode; }

  std::optional<TRunResult> stopped;
  std::optional<int> endStepCode;
  std::optional<int> endCode;
  bool launch = false, restartNow = false;
};

class WizardTest : public InstallTest {
 protected:
  WizardTest() {
    auto& settings = package.package.record.settings;
    // The header's places and colour as a typical package has them.
    settings.Set(setting::HeaderTitleLeft, "171");
    settings.Set(setting::HeaderTitleTop, "8");
    settings.Set(setting::HeaderSubtitleLeft, "178");
    settings.Set(setting::HeaderSubtitleTop, "26");
    settings.Set(setting::HeaderColour, "16777215");
    settings.Set(setting::DefaultFolder, "@$&%01\\Maker\\Product");
    settings.Set(setting::StartMenuFolder, "Product");
    settings.Set(setting::BrandingText, "Maker Co.");
    settings.Set(setting::RequiredSpace, "0");
    // Flags a typical package has off (an empty one counts as on).
    for (int off : {setting::DestinationFixed, setting::StartMenuFixed, setting::StartupNotice})
      settings.Set(off, "0");
    package.files = {{"@$&%04\\a.txt", 1, kTime, 1, 32, Bytes("alpha")},
                     {"@$&%04\\Sub\\b.txt", 1, kTime, 1, 32, Bytes("beta")}};
  }

  static constexpr int64_t kTime = 133604118152500000;

  void Set(int setting, const std::string& value) { package.package.record.settings.Set(setting, value); }

  // Every page in the list, every shortcut box offered, a licence and an
  // information document.
  void EveryPageOn() {
    for (int page : {setting::WelcomePage, setting::LicencePage, setting::InformationPage, setting::DestinationPage,
                     setting::StartMenuShortcuts, setting::StartMenuPage, setting::ShortcutOptions,
                     setting::ShortcutsPage, setting::ReadyPage, setting::FinishPage})
      Set(page, "1");
    Set(setting::PasswordDigest, kPasswordDigest);
    package.package.items = {{15, Bytes("{\\rtf1 Licence}")}, {16, Bytes("{\\rtf1 Information}")}};
    CreateFolders(kQuickLaunch);
  }

  void CreateFolders(const std::string& path) { os::CreateFolders(machine.files, path); }

  // Builds the package, reads it as the start-up does and builds the wizard
  // with its first page showing.
  void Start() {
    Prepare();
    state->startup.setupTitle = "Product Setup";
    state->destinationFolder.clear();
    wizard = std::make_unique<TWizard>(*state, machine.ui, host);
    wizard->BuildPageList();
  }

  TWizardWindow& W() { return wizard->Controls(); }
  ui::TControl& C(TSlot slot) { return W().Control(slot); }
  ui::TForm& Form() { return W().Form(); }
  std::string Caption(TSlot slot) { return C(slot).Text(); }
  static std::string M(int m) { return "Message " + std::to_string(m); }

  bool ClickNext() { return ui::headless::Click(C(TSlot::NextButton)); }
  bool ClickBack() { return ui::headless::Click(C(TSlot::BackButton)); }
  bool Type(TSlot slot, const std::string& text) { return ui::headless::Type(W().Edit(slot), text); }
  bool NextEnabled() { return C(TSlot::NextButton).Enabled(); }
  TPageKind Page() { return wizard->CurrentPage(); }

  // Clicks Next until the page is reached; false when Next stops working.
  bool NextUntil(TPageKind page) {
    for (int i = 0; i < 12 && Page() != page; ++i)
      if (!ClickNext()) return false;
    return Page() == page;
  }

  TRecordingHost host;
  std::unique_ptr<TWizard> wizard;
};

}  // namespace orv::test
