/*
 * Runs the whole start-up on the simulated machine and checks its outcome. Covered are the
 * command-line switches, silent mode, the language dialog, the start-up checks, internal failures,
 * suppressed message boxes, destination checks in silent runs and the optional log. Run rebuilds
 * the installer from the package each time and sets the command line, so edits to package.record
 * between runs in one test take effect. Log and Logged read the log written to kLogPath.
 * Standalone tests cover UnattendedAnswer, ApplySwitches and ScanSwitches directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include <filesystem>
#include <set>

#include "os/sim/sim.h"
#include "sim_setup.h"
#include "base/exit_codes.h"
#include "app/setup_state.h"
#include "app/package_items.h"
#include "app/quiet_boxes.h"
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
    // Only messages 51 and 84 get English text; the refused-check tests expect message 84 in the
    // box.
    auto& messages = package.record.lists[kSectionMessages].Texts();
    messages[51] = "This program must be run on ";
    messages[84] = "You must be logged in as an administrator.";
  }

  // Adds a second language. Its four fields match the "4 texts read" per entry the log reports.
  // Messages are numbered from 1, so the German message at zero-based index 84 within its block
  // reads "Meldung 85".
  void AddGerman() {
    package.record.settings.Set(26, "2");
    auto& r = package.record;
    for (const char* field : {"Deutsch", "1031", "", ""}) r.lists[kSectionLanguages].Texts().push_back(field);
    for (int m = 1; m <= kMessagesPerLanguage; ++m) r.lists[kSectionMessages].Texts().push_back("Meldung " + std::to_string(m));
  }

  // Runs the program with the arguments and returns its exit code.
  int Run(const std::string& arguments) {
    // Rebuilt on every call, so changes made after an earlier Run are included.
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
  // The first show call makes the window visible, giving the taskbar button.
  EXPECT_TRUE(machine.process.applicationWindowShows.front()) << "the taskbar button comes first";
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  EXPECT_EQ(machine.ui.modalRuns, 0) << "one language: no dialog";
  EXPECT_FALSE(WorkFolderExists());
}

TEST_F(StartupSequenceTest, SilentModeHidesTheApplicationWindow) {
  struct Case { const char* setting110; const char* arguments; bool silent; };
  // An empty setting counts as silent, "/s" matches like "/S", and "/SX" is not taken for "/S".
  const Case cases[] = {
      {"0", "", false}, {"0", "/S", true}, {"0", "/s", true}, {"", "", true},
      {"1", "", true},  {"0", "/SX", false},
  };
  for (const auto& c : cases) {
    package.record.settings.Set(110, c.setting110);
    // Cleared per case so front() is this run's first show call.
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
  // The title is still the starting value, so the run ended before the title was set.
  EXPECT_EQ(machine.process.applicationTitle, "*") << "ended before the title";
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_TRUE(Logged("silent mode refused"));
  // The setting's text is not written to the log.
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
  // Picks the second entry, Deutsch, then confirms, so the refusal box uses German text.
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
  // Escape in the dialog ends the run as cancelled even under /S, and no work folder remains.
  EXPECT_EQ(Run("/S"), kExitCancelled);
  EXPECT_TRUE(shown) << "the dialog is shown in silent mode too";
  EXPECT_FALSE(WorkFolderExists());
}

// A failure of the program itself (no memory, a window it could not make) is
// no damaged package: it is named in a box and in the log, and ends with a
// code of its own after the cleanup.
TEST_F(StartupSequenceTest, AnInternalFailureIsNamedAndEndsWithItsOwnCode) {
  struct TCase {
    std::function<void()> fail;
    const char* named;
  };
  const TCase cases[] = {
      {[] { throw std::bad_alloc(); }, "out of memory"},
      {[] { throw std::runtime_error("cannot create a window of class STATIC"); },
       "cannot create a window of class STATIC"},
      {[] { throw 42; }, "an unknown error"},
  };
  // Two languages guarantee the language dialog, so the onModal hook that throws is reached in
  // every case.
  AddGerman();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.named);
    machine.process.messageBoxes.clear();
    // Each case throws a different kind of object from inside the dialog: a standard bad_alloc, a
    // runtime_error with its own text, and an int.
    machine.ui.onModal = [&c](ui::TForm&) { c.fail(); };
    EXPECT_EQ(Run("/LOG=" + std::string(kLogPath)), kExitInternal);
    ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
    EXPECT_EQ(machine.process.messageBoxes[0].text, std::string("Setup could not continue: ") + c.named + ".");
    EXPECT_NE(machine.process.messageBoxes[0].text, kCorruptMessage);
    // The log names the failure and the exit code 5 that kExitInternal ends with.
    EXPECT_TRUE(Logged(std::string("end: internal failure: ") + c.named + ", exit code 5"));
    EXPECT_FALSE(WorkFolderExists());
  }
}

// The list of switches for whoever asks, and nothing installed; under /S
// not even the box.
TEST_F(StartupSequenceTest, HelpShowsTheSwitchesAndInstallsNothing) {
  for (const char* arguments : {"/?", "/HELP", "/help /S"}) {
    machine.process.messageBoxes.clear();
    EXPECT_EQ(Run(arguments), kExitFinished) << arguments;
    // Only "/help /S" holds "/S"; under it no box appears.
    const bool silent = std::string(arguments).find("/S") != std::string::npos;
    ASSERT_EQ(machine.process.messageBoxes.size(), silent ? 0u : 1u) << arguments;
    if (!silent) {
      // The help box's text lists the /VERYSILENT switch.
      EXPECT_NE(machine.process.messageBoxes[0].text.find("/VERYSILENT"), std::string::npos);
    }
  }
  EXPECT_EQ(machine.ui.modalRuns, 0);
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_FALSE(machine.files.FolderExists("C:\\Program Files\\Product"));
}

TEST_F(StartupSequenceTest, ALogInAFolderNotThereYetIsWrittenAndAQuotedPathIsItsInside) {
  // Missing folders on the log path are created, whether the quotes enclose the whole switch or
  // only the path.
  EXPECT_EQ(Run("/S \"/LOG=C:\\New Logs\\Deep\\setup.log\""), kExitFinished);
  EXPECT_TRUE(machine.files.FileExists("C:\\New Logs\\Deep\\setup.log"));
  EXPECT_EQ(Run("/S /LOG=\"C:\\Other Logs\\setup.log\""), kExitFinished);
  EXPECT_TRUE(machine.files.FileExists("C:\\Other Logs\\setup.log"));
}

TEST_F(StartupSequenceTest, ArgumentsThatMatchNoSwitchAreNamedInTheLog) {
  // Unmatched arguments do not stop the run; each is logged with its exact text.
  EXPECT_EQ(Run("/S -q /FOO=1 /LOG=" + std::string(kLogPath)), kExitFinished);
  EXPECT_TRUE(Logged("argument ignored: \"-q\""));
  EXPECT_TRUE(Logged("argument ignored: \"/FOO=1\""));
}

// A package that asks for a restart has not finished its work until the
// machine restarts: a silent run says so with 3010.
TEST_F(StartupSequenceTest, ASilentRunThatLeavesARestartDueEndsWith3010) {
  package.record.settings.Set(52, "1");
  // With setting 52 set to "1" the silent run ends with kExitRestartDue; set back to "0" it ends
  // finished.
  EXPECT_EQ(Run("/S /LOG=" + std::string(kLogPath)), kExitRestartDue);
  EXPECT_TRUE(Logged("restart, which is still to come"));
  package.record.settings.Set(52, "0");
  EXPECT_EQ(Run("/S"), kExitFinished);
}

// Under /SUPPRESSMSGBOXES an unattended run never waits for a click: each
// box takes the answer that goes no further, the log says which, and the
// exit code tells the outcome.
TEST_F(StartupSequenceTest, SuppressedBoxesTakeTheirDefaultAnswerAndTheLogSaysSo) {
  const std::string log = " /LOG=" + std::string(kLogPath);
  // A damaged package.
  machine.files.WriteFile(machine.files.modulePath, std::vector<uint8_t>(100, 0));
  machine.process.commandLine = "\"C:\\Downloads\\setup.exe\" /S /SUPPRESSMSGBOXES" + log;
  int code = -1;
  try {
    RunSetup(machine.Os(), machine.ui);
  } catch (const os::TProcessEnded& end) {
    code = end.code;
  }
  EXPECT_EQ(code, kExitCorrupt);
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  // The log records the suppressed box's caption and text and the answer taken.
  EXPECT_TRUE(Logged("message box not shown: \"Error\": \"" + std::string(kCorruptMessage) + "\"; answered OK"));

  // A start-up check that refuses.
  package.record.settings.Set(99, "1");
  machine.system.administrator = false;
  // Run writes a valid package again; now the administrator check refuses.
  EXPECT_EQ(Run("/S /SUPPRESSMSGBOXES" + log), kExitRefused);
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  EXPECT_TRUE(Logged("You must be logged in as an administrator.\"; answered OK"));
  // Without the switch the same box is shown.
  EXPECT_EQ(Run("/S"), kExitRefused);
  EXPECT_EQ(machine.process.messageBoxes.size(), 1u);
}

// A silent run checks its destination as the destination page would, before
// anything changes: a relative path, a missing drive and too little room end
// the run refused, with the log saying which.
TEST_F(StartupSequenceTest, ASilentRunRefusesADestinationThePageWouldRefuse) {
  package.record.settings.Set(58, "@$&%01\\Maker\\Product");
  package.record.lists[kSectionFolders].Texts() = {"@$&%04\\Data", "0"};
  package.record.settings.Set(93, "1");
  // Setting 23 changes per case. Only the last case fits the simulated drive's free room and
  // finishes.
  const struct {
    const char* arguments;
    const char* required;
    int code;
    const char* logged;
  } cases[] = {
      {"/P=relative\\place", "0", kExitRefused, "it is not a full path"},
      {"/P=Q:\\App", "0", kExitRefused, "its drive or share does not exist"},
      {"/P=C:\\Roomy", "999999999999999", kExitRefused, "999999999999999 needed"},
      {"/P=C:\\Roomy", "10", kExitFinished, "start-up done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    package.record.settings.Set(23, c.required);
    EXPECT_EQ(Run(std::string("/S /LOG=") + kLogPath + " " + c.arguments), c.code);
    EXPECT_TRUE(Logged(c.logged)) << Log();
    // The folder list's Data folder under the destination exists only after a finished run, so a
    // refused run changed nothing.
    EXPECT_EQ(machine.files.FolderExists("C:\\Roomy\\Data"), c.code == kExitFinished);
    // The missing Q: drive is never created.
    EXPECT_FALSE(machine.files.FolderExists("Q:\\App"));
  }
}

TEST(UnattendedAnswer, GoesNoFurther) {
  // Each box takes the answer that goes no further: OK for an OK box, No for Yes/No, Cancel for
  // OK/Cancel.
  EXPECT_EQ(UnattendedAnswer(os::kMbOk | os::kMbIconError), os::kIdOk);
  EXPECT_EQ(UnattendedAnswer(os::kMbYesNo | os::kMbIconQuestion), os::kIdNo);
  EXPECT_EQ(UnattendedAnswer(os::kMbOkCancel | os::kMbIconWarning), os::kIdCancel);
}

TEST_F(StartupSequenceTest, SlashLSkipsTheDialog) {
  AddGerman();
  // The /L switch selects the second language without a modal run, as the log's "index 1 of 2"
  // shows.
  EXPECT_EQ(Run("/L=deu /LOG=" + std::string(kLogPath)), kExitFinished);
  EXPECT_EQ(machine.ui.modalRuns, 0);
  EXPECT_TRUE(Logged("language: \"Deutsch\" (index 1 of 2)"));
}

TEST_F(StartupSequenceTest, SwitchesChangeTheSettingsBeforeTheListsAreRead) {
  machine.files.CreateFolder("C:\\Program Files");
  machine.system.AddShortName("C:\\Program Files", "PROGRA~1");
  // The short name is expanded to the long folder name while the drive letter keeps its lower
  // case. /NR and /SP each set one setting to "0", and /G sets setting 106.
  EXPECT_EQ(Run("/NR /SP \"/G=My Group\" /P=c:\\progra~1\\Product /LOG=" + std::string(kLogPath)), kExitFinished);
  EXPECT_TRUE(Logged("setting 63 = \"0\""));
  EXPECT_TRUE(Logged("setting 107 = \"0\""));
  EXPECT_TRUE(Logged("setting 106 = \"My Group\""));
  EXPECT_TRUE(Logged("setting 58 = \"c:\\Program Files\\Product\""));
}

TEST_F(StartupSequenceTest, RegistryVariablesAreReadAndNothingIsCreated) {
  auto& r = package.record;
  r.settings.Set(98, "2");
  // Four texts per entry: root, key, value name and default. The first entry's value exists and
  // wins over its default; the second key is absent, so its default is used.
  r.lists[kSectionRegistryVariables].Texts() = {"2", "Software\\Maker", "Path", "C:\\Fallback",
                                                "1", "Software\\Nowhere", "Path", "D:\\Default"};
  machine.registry.SetString(os::kHkeyLocalMachine, "Software\\Maker", "Path", "E:\\Maker");
  const size_t keys = machine.registry.KeyCount();
  EXPECT_EQ(Run("/LOG=" + std::string(kLogPath)), kExitFinished);
  // Reading the variables created no registry key.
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
  // Each search starts where the previous event was found, so the events must appear in this
  // order.
  size_t at = 0;
  for (const char* event : events) {
    const size_t found = log.find(event, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << event << "\n" << log;
    at = found;
  }
  // Each log line starts with a 25-character timestamp from the simulated clock, followed by two
  // spaces.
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
  // Taken after the module is written, so any difference afterwards comes from the run itself.
  const auto before = AllFiles(machine.root);
  EXPECT_EQ(Run("/LOG"), kExitFinished);  // not the switch: ignored
  EXPECT_EQ(AllFiles(machine.root), before);
}

TEST_F(StartupSequenceTest, ALogThatCannotBeCreatedLetsTheSetupRun) {
  // A folder already holds the log's name, so the log file cannot be created there.
  machine.files.CreateFolder("C:\\Logs\\taken.log");
  for (const char* path : {"Q:\\Missing\\setup.log", "C:\\Logs\\taken.log"}) {
    EXPECT_EQ(Run(std::string("/LOG=") + path), kExitFinished) << path;
    // Neither log file appears, and the setup still finishes.
    EXPECT_FALSE(machine.files.FileExists(path));
  }
}

TEST(ApplySwitches, Effects) {
  test::TSimSetupMachine machine;
  TSetupState state(machine.Os());
  state.record.settings.Set(58, "@$&%01\\Maker\\Product");
  state.record.settings.Set(106, "Product");
  TSwitches switches;
  // Empty switches leave silent mode off and the destination unchanged.
  ApplySwitches(state, switches);
  EXPECT_FALSE(state.startup.silent);
  EXPECT_EQ(state.record.settings.Text(58), "@$&%01\\Maker\\Product");

  // The first element is the program itself. "/P=" with nothing after it empties the destination,
  // and "/L=" is kept as given without checking it against the languages.
  switches = ScanSwitches({"setup.exe", "/S", "/NC", "/SP", "/NR", "/P=", "/G=Apps", "/L=fr"});
  ApplySwitches(state, switches);
  EXPECT_TRUE(state.startup.silent);
  EXPECT_TRUE(state.startup.noCancel);
  EXPECT_EQ(state.record.settings.Text(107), "0");
  EXPECT_EQ(state.record.settings.Text(63), "0");
  EXPECT_EQ(state.record.settings.Text(58), "");
  EXPECT_EQ(state.record.settings.Text(106), "Apps");
  EXPECT_EQ(state.startup.languageName, "fr");

  // A quoted path is the path inside the quotes, however the quotes were
  // placed: a file name never holds a quote. A quote inside stays.
  const struct {
    const char* commandLine;
    const char* destination;
  } quoted[] = {
      {"setup.exe /P=\"D:\\My Apps\\Product\"", "D:\\My Apps\\Product"},
      {"setup.exe \"/P=D:\\My Apps\\Product\"", "D:\\My Apps\\Product"},
      {"setup.exe /DIR=\"D:\\Other Place\"", "D:\\Other Place"},
      {"setup.exe /P=D:\\A\"B", "D:\\A\"B"},
  };
  for (const auto& c : quoted) {
    // The state carries over between rows, so each row's destination overwrites the previous one.
    ApplySwitches(state, ScanSwitches(SplitCommandLine(c.commandLine)));
    EXPECT_EQ(state.record.settings.Text(58), c.destination) << c.commandLine;
  }
}

TEST(ScanSwitches, WhatPeopleTypeAndWhatMatchesNothing) {
  // "/dir=" sets the destination like /P=. Quotes are stripped from path and group values but kept
  // in the language name. "-S" and "/SILENTX" match no switch and are listed as ignored.
  const TSwitches s = ScanSwitches({"setup.exe", "/VERYSILENT", "/dir=C:\\A", "/LOG=\"C:\\Logs\\a b.log\"",
                                    "/G=\"My Group\"", "/L=\"x\"", "-S", "/SILENTX", "/?"});
  EXPECT_TRUE(s.silent);
  EXPECT_TRUE(s.help);
  EXPECT_EQ(s.destination, "C:\\A");
  EXPECT_EQ(s.logPath, "C:\\Logs\\a b.log");
  EXPECT_EQ(s.group, "My Group");
  EXPECT_EQ(s.language, "\"x\"") << "a language name is no path";
  EXPECT_EQ(s.ignored, (std::vector<std::string>{"-S", "/SILENTX"}));
  // The silent aliases match regardless of letter case.
  for (const char* silent : {"/S", "/silent", "/Quiet", "/qn", "/VerySilent"})
    EXPECT_TRUE(ScanSwitches({"setup.exe", silent}).silent) << silent;
}

}  // namespace
}  // namespace orv
