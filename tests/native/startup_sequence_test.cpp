#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "os/sim/sim.h"
#include "sim_setup.h"
#include "base/exit_codes.h"
#include "app/setup_state.h"
#include "app/startup.h"
#include "app/switches.h"
#include "test_package.h"
#include "ui/form.h"
#include "ui/headless/headless_backend.h"

namespace orv {
namespace {

constexpr const char* kLogPath = "C:\\Logs\\setup.log";

// The whole start-up on the simulated machine, from the command line to its
// end, with a package built in memory.
class StartupSequenceTest : public ::testing::Test {
 protected:
  StartupSequenceTest() {
    machine.files.CreateFolder("C:\\Logs");
    auto& messages = package.record.lists[kSectionMessages].Texts();
    messages[51] = "This program must be run on ";
    messages[84] = "You must be logged in as an administrator.";
  }

  void AddGerman() {
    package.record.settings.Set(26, "2");
    auto& r = package.record;
    for (const char* field : {"Deutsch", "1031", "", ""}) r.lists[kSectionLanguages].Texts().push_back(field);
    for (int m = 1; m <= kMessagesPerLanguage; ++m) r.lists[kSectionMessages].Texts().push_back("Meldung " + std::to_string(m));
  }

  // Runs the program with the arguments and returns its exit code.
  int Run(const std::string& arguments) {
    machine.files.WriteFile(machine.files.modulePath, package.Build());
    machine.process.commandLine = "\"C:\\Downloads\\setup.exe\" " + arguments;
    try {
      RunSetup(machine.Os(), machine.ui);
    } catch (const os::TProcessEnded& end) {
      return end.code;
    }
    ADD_FAILURE() << "the program returned instead of ending";
    return -1;
  }

  std::string Log() {
    const auto bytes = machine.files.ReadFile(kLogPath);
    return std::string(bytes.begin(), bytes.end());
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  bool WorkFolderExists() { return !test::WorkFolders(machine.files).empty(); }

  test::TSimSetupMachine machine;
  test::TTestPackage package;
};

TEST_F(StartupSequenceTest, APlainPackageShowsItsTitleAndEndsFinished) {
  EXPECT_EQ(Run(""), kExitFinished);
  EXPECT_EQ(machine.process.applicationTitle, "Product 1.0 Installation");
  ASSERT_FALSE(machine.process.applicationWindowShows.empty());
  EXPECT_TRUE(machine.process.applicationWindowShows.front()) << "the taskbar button comes first";
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  EXPECT_EQ(machine.ui.modalRuns, 0) << "one language: no dialog";
  EXPECT_FALSE(WorkFolderExists());
}

TEST_F(StartupSequenceTest, SilentModeHidesTheApplicationWindow) {
  struct Case { const char* setting110; const char* arguments; bool silent; };
  const Case cases[] = {
      {"0", "", false}, {"0", "/S", true}, {"0", "/s", true}, {"", "", true},
      {"1", "", true},  {"0", "/SX", false},
  };
  for (const auto& c : cases) {
    package.record.settings.Set(110, c.setting110);
    machine.process.applicationWindowShows.clear();
    EXPECT_EQ(Run(c.arguments), kExitFinished) << c.arguments;
    ASSERT_FALSE(machine.process.applicationWindowShows.empty());
    EXPECT_EQ(machine.process.applicationWindowShows.front(), !c.silent) << '"' << c.setting110 << "\" " << c.arguments;
  }
}

TEST_F(StartupSequenceTest, ASilentRunOfAPasswordPackageEndsAtOnceAndQuietly) {
  package.record.settings.Set(29, "2X<");
  EXPECT_EQ(Run("/S /LOG=" + std::string(kLogPath)), kExitRefused);
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  EXPECT_FALSE(machine.process.applicationWindowShown);
  EXPECT_EQ(machine.process.applicationTitle, "*") << "ended before the title";
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_TRUE(Logged("silent mode refused"));
  EXPECT_FALSE(Logged("2X<")) << "the password digest stays out of the log";
  // Not silent, the same package goes on to the password page, where the
  // user types the password and installs.
  machine.ui.onMessageLoop = [&] {
    ui::TForm& wizard = *machine.ui.FindForm("wizard");
    ui::headless::Type(static_cast<ui::TEdit&>(*wizard.Find("passwordEdit")), "abc");
    ui::headless::Click(*wizard.Find("nextButton"));
  };
  EXPECT_EQ(Run(""), kExitFinished);
}

TEST_F(StartupSequenceTest, AFailedCheckEndsRefusedWithItsMessageInTheChosenLanguage) {
  AddGerman();
  package.record.settings.Set(99, "1");
  machine.system.administrator = false;
  machine.ui.onModal = [](ui::TForm& form) {
    auto& list = static_cast<ui::TComboList&>(*form.Find("languageList"));
    ui::headless::Pick(list, 1);
    ui::headless::Click(*form.Find("okButton"));
  };
  EXPECT_EQ(Run(""), kExitRefused);
  ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
  EXPECT_EQ(machine.process.messageBoxes[0].text, "Meldung 85");
  EXPECT_EQ(machine.process.messageBoxes[0].caption, "Product 1.0 Installation");
  EXPECT_FALSE(WorkFolderExists());
}

TEST_F(StartupSequenceTest, TheLanguageDialogCancelledEndsCancelled) {
  AddGerman();
  package.items = {{15, {'{'}}};
  bool shown = false;
  machine.ui.onModal = [&](ui::TForm& form) {
    shown = true;
    EXPECT_EQ(form.Text(), "Product 1.0 Installation");
    ui::headless::PressEscape(form);
  };
  EXPECT_EQ(Run("/S"), kExitCancelled);
  EXPECT_TRUE(shown) << "the dialog is shown in silent mode too";
  EXPECT_FALSE(WorkFolderExists());
}

TEST_F(StartupSequenceTest, SlashLSkipsTheDialog) {
  AddGerman();
  EXPECT_EQ(Run("/L=deu /LOG=" + std::string(kLogPath)), kExitFinished);
  EXPECT_EQ(machine.ui.modalRuns, 0);
  EXPECT_TRUE(Logged("language: \"Deutsch\" (index 1 of 2)"));
}

TEST_F(StartupSequenceTest, SwitchesChangeTheSettingsBeforeTheListsAreRead) {
  machine.files.CreateFolder("C:\\Program Files");
  machine.system.AddShortName("C:\\Program Files", "PROGRA~1");
  EXPECT_EQ(Run("/NR /SP \"/G=My Group\" /P=c:\\progra~1\\Product /LOG=" + std::string(kLogPath)), kExitFinished);
  EXPECT_TRUE(Logged("setting 63 = \"0\""));
  EXPECT_TRUE(Logged("setting 107 = \"0\""));
  EXPECT_TRUE(Logged("setting 106 = \"My Group\""));
  EXPECT_TRUE(Logged("setting 58 = \"c:\\Program Files\\Product\""));
}

TEST_F(StartupSequenceTest, RegistryVariablesAreReadAndNothingIsCreated) {
  auto& r = package.record;
  r.settings.Set(98, "2");
  r.lists[kSectionRegistryVariables].Texts() = {"2", "Software\\Maker", "Path", "C:\\Fallback",
                                                "1", "Software\\Nowhere", "Path", "D:\\Default"};
  machine.registry.SetString(os::kHkeyLocalMachine, "Software\\Maker", "Path", "E:\\Maker");
  const size_t keys = machine.registry.KeyCount();
  EXPECT_EQ(Run("/LOG=" + std::string(kLogPath)), kExitFinished);
  EXPECT_EQ(machine.registry.KeyCount(), keys);
  EXPECT_TRUE(Logged("registry variable 1: root 2, key \"Software\\Maker\", value \"Path\" = \"E:\\Maker\""));
  EXPECT_TRUE(Logged("registry variable 2: root 1, key \"Software\\Nowhere\", value \"Path\" = \"D:\\Default\""));
}

TEST_F(StartupSequenceTest, TheLogTellsTheStartUpInOrder) {
  package.items = {{4, {'B', 'M'}}, {15, {'{'}}};
  package.record.settings.Set(103, "1");
  package.record.settings.Set(104, "Product");
  EXPECT_EQ(Run("/LOG=" + std::string(kLogPath)), kExitFinished);
  const std::string log = Log();
  const char* events[] = {
      "setup started: \"\"C:\\Downloads\\setup.exe\" /LOG=C:\\Logs\\setup.log\"",
      "package: 3 items, 0 block sizes, setup data at 1024",
      "item 1: kind 4, 2 bytes, kept in memory",
      "item 2: kind 15, 1 bytes, work file written",
      "setting 0 = \"\"",
      "setting 61 = \"509\"",
      "setting 120 = \"\"",
      "silent no, no cancel no",
      "setup title: \"Product 1.0 Installation\"",
      "list languages: 1 entries, 4 texts read",
      "language: \"English\" (index 0 of 1), licence kind 15, information kind 16",
      "check Windows version: 5.1 (NT family), class 6, allowed classes 509: passed",
      "check administrator: not asked for",
      "check .NET Framework: not asked for",
      "close windows titled \"Product\" (part of the title): 0 asked to close",
      "start-up done",
      "end: exit code 0",
  };
  size_t at = 0;
  for (const char* event : events) {
    const size_t found = log.find(event, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << event << "\n" << log;
    at = found;
  }
  EXPECT_EQ(log.compare(0, 25, "2024-05-17 09:30:15.250  "), 0);
}

// Every file on the simulated machine, as paths under its root.
std::set<std::string> AllFiles(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).string());
  return files;
}

TEST_F(StartupSequenceTest, WithoutSlashLogNothingIsWritten) {
  machine.files.WriteFile(machine.files.modulePath, package.Build());
  const auto before = AllFiles(machine.root);
  EXPECT_EQ(Run("/LOG"), kExitFinished);  // not the switch: ignored
  EXPECT_EQ(AllFiles(machine.root), before);
}

TEST_F(StartupSequenceTest, ALogThatCannotBeCreatedLetsTheSetupRun) {
  EXPECT_EQ(Run("/LOG=C:\\Missing\\setup.log"), kExitFinished);
  EXPECT_FALSE(machine.files.FolderExists("C:\\Missing"));
}

TEST(ApplySwitches, Effects) {
  test::TSimSetupMachine machine;
  TSetupState state(machine.Os());
  state.record.settings.Set(58, "@$&%01\\Maker\\Product");
  state.record.settings.Set(106, "Product");
  TSwitches switches;
  ApplySwitches(state, switches);
  EXPECT_FALSE(state.startup.silent);
  EXPECT_EQ(state.record.settings.Text(58), "@$&%01\\Maker\\Product");

  switches = ScanSwitches({"setup.exe", "/S", "/NC", "/SP", "/NR", "/P=", "/G=Apps", "/L=fr"});
  ApplySwitches(state, switches);
  EXPECT_TRUE(state.startup.silent);
  EXPECT_TRUE(state.startup.noCancel);
  EXPECT_EQ(state.record.settings.Text(107), "0");
  EXPECT_EQ(state.record.settings.Text(63), "0");
  EXPECT_EQ(state.record.settings.Text(58), "");
  EXPECT_EQ(state.record.settings.Text(106), "Apps");
  EXPECT_EQ(state.startup.languageName, "fr");

  // Quotes only after "=" stay in the destination.
  ApplySwitches(state, ScanSwitches(SplitCommandLine("setup.exe /P=\"D:\\My Apps\\Product\"")));
  EXPECT_EQ(state.record.settings.Text(58), "\"D:\\My Apps\\Product\"");
  ApplySwitches(state, ScanSwitches(SplitCommandLine("setup.exe \"/P=D:\\My Apps\\Product\"")));
  EXPECT_EQ(state.record.settings.Text(58), "D:\\My Apps\\Product");
}

}  // namespace
}  // namespace orv
