// The whole program with the wizard on screen: a person clicks through to the
// finish page, cancels on a page or in the middle of the installation, and
// every end has its exit code.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "base/exit_codes.h"
#include "wizard_fixture.h"

namespace orv {
namespace {

using test::Bytes;

class WizardInstallTest : public test::WizardTest {
 protected:
  // Runs the program; the user acts in the message loop and while the
  // installation lets messages through.
  int RunProgram() {
    Place(package.Build());
    machine.process.commandLine = "setup.exe /LOG=C:\\install.log";
    return EndCode([&] { RunSetup(machine.Os(), machine.ui); });
  }

  // The wizard while the program runs; it is gone once the program ended.
  ui::TForm& Wizard() { return *machine.ui.FindForm("wizard"); }
  ui::TControl& Find(const char* name) { return *Wizard().Find(name); }
  bool Click(const char* name) { return ui::headless::Click(Find(name)); }

  std::string Log() {
    const auto bytes = Read("C:\\install.log");
    return std::string(bytes.begin(), bytes.end());
  }

  bool WorkFolderExists() { return !test::WorkFolders(machine.files).empty(); }

  // A file large enough that its copy lets messages through many times.
  void LargeFiles() {
    package.files.push_back({"@$&%04\\big.bin", 1, kTime, 1, 32, test::Noise(2 << 20, 7)});
    package.files.push_back({"@$&%04\\last.txt", 1, kTime, 1, 32, Bytes("last")});
    machine.process.ticksPerQuery = 5;
  }

  // Presses Cancel, once, when the installation lets messages through with
  // the machine in the given state.
  void CancelDuringTheRun(std::function<bool()> when, int answer) {
    machine.process.messageBoxAnswers = {answer};
    machine.process.onPump = [this, when] {
      if (cancelled_ || !when()) return;
      cancelled_ = true;
      Click("cancelButton");
    };
  }

  static constexpr const char* kFolder = "C:\\Program Files\\Maker\\Product\\";
  bool Exists(const std::string& name) { return machine.files.FileExists(kFolder + name); }
  bool cancelled_ = false;
};

TEST_F(WizardInstallTest, APersonClicksThroughEveryPageAndFinishes) {
  EveryPageOn();
  Set(setting::OfferLaunch, "1");
  Set(setting::LaunchTarget, "@$&%04\\a.txt");
  Set(setting::LaunchTicked, "0");
  machine.ui.onMessageLoop = [this] {
    Click("nextButton");  // welcome
    Click("nextButton");  // licence
    ui::headless::Type(static_cast<ui::TEdit&>(Find("passwordEdit")), "abc");
    Click("nextButton");
    Click("nextButton");  // information
    ui::headless::Type(static_cast<ui::TEdit&>(Find("destinationEdit")), "C:\\Chosen\\Place");
    Click("nextButton");
    Click("nextButton");  // start menu
    Click("desktopCheck");
    Click("nextButton");  // shortcuts
    EXPECT_EQ(Find("summaryBox").Text().find("Message 31"), std::string::npos) << "the desktop box was unchecked";
    Click("nextButton");  // install
    EXPECT_EQ(Find("nextButton").Text(), "Message 41");
    Click("launchCheck");
    Click("nextButton");  // finish
  };
  EXPECT_EQ(RunProgram(), kExitFinished);
  EXPECT_EQ(Read("C:\\Chosen\\Place\\a.txt"), Bytes("alpha"));
  EXPECT_EQ(Read("C:\\Chosen\\Place\\Sub\\b.txt"), Bytes("beta"));
  EXPECT_EQ(machine.process.launched, std::vector<std::string>{"C:\\Chosen\\Place\\a.txt"});
  EXPECT_FALSE(WorkFolderExists());
}

TEST_F(WizardInstallTest, ClosingTheFinishPageEndsWithTheInstallationsCode) {
  Set(setting::FinishPage, "1");
  Set(setting::OfferLaunch, "1");
  Set(setting::LaunchTarget, "C:\\tool.exe");
  Set(setting::DefaultFolder, "C:\\App");
  Existing("C:\\App\\a.txt", "in use", kTime - 1);
  machine.files.lockedFiles = {"C:\\App\\a.txt"};
  machine.ui.onMessageLoop = [this] { ui::headless::PressCloseButton(Wizard()); };
  EXPECT_EQ(RunProgram(), kExitItemsFailed);
  EXPECT_TRUE(machine.process.launched.empty()) << "closing runs no finish action";
}

TEST_F(WizardInstallTest, CancelConfirmedOnAPageEndsCancelledAndCleansUp) {
  Set(setting::LicencePage, "1");
  machine.ui.onMessageLoop = [this] {
    machine.process.messageBoxAnswers = {os::kIdNo, os::kIdYes};
    Click("cancelButton");
    EXPECT_TRUE(Wizard().Visible()) << "No keeps the wizard";
    Click("cancelButton");
  };
  EXPECT_EQ(RunProgram(), kExitCancelled);
  EXPECT_EQ(machine.process.messageBoxes.size(), 2u);
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_FALSE(machine.files.FileExists("C:\\Program Files\\Maker\\Product\\a.txt"));
}

// The cancel stops the copy at once: the file being written loses its
// temporary file, the files before it stay, and the log says where.
TEST_F(WizardInstallTest, ACancelDuringTheRunLeavesNoHalfWrittenFile) {
  LargeFiles();
  CancelDuringTheRun([this] { return TemporaryFilesLeft(kFolder) && Exists("Sub\\b.txt"); }, os::kIdYes);
  EXPECT_EQ(RunProgram(), kExitCancelled);
  const std::string folder = kFolder;
  EXPECT_EQ(Read(folder + "a.txt"), Bytes("alpha")) << "what was done stays";
  EXPECT_FALSE(machine.files.FileExists(folder + "big.bin"));
  EXPECT_FALSE(machine.files.FileExists(folder + "last.txt"));
  EXPECT_FALSE(TemporaryFilesLeft(folder));
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_NE(Log().find("extraction stopped: cancelled by the user while writing \"" + folder + "big.bin\""),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("end: exit code 1"), std::string::npos);
}

TEST_F(WizardInstallTest, ACancelAnsweredNoLetsTheRunFinish) {
  LargeFiles();
  Set(setting::FinishPage, "1");
  Set(setting::LicencePage, "1");
  bool backDuringTheRun = true, nextDuringTheRun = true;
  CancelDuringTheRun(
      [&] {
        if (!TemporaryFilesLeft(kFolder)) return false;
        backDuringTheRun = Find("backButton").Enabled();
        nextDuringTheRun = Find("nextButton").Enabled();
        return TemporaryFilesLeft(kFolder);
      },
      os::kIdNo);
  machine.ui.onMessageLoop = [this] {
    Click("nextButton");  // the licence page: install
    Click("nextButton");  // finish
  };
  EXPECT_EQ(RunProgram(), kExitFinished);
  EXPECT_FALSE(backDuringTheRun) << "no way back during the installation";
  EXPECT_FALSE(nextDuringTheRun);
  EXPECT_EQ(machine.process.messageBoxes.size(), 1u);
  EXPECT_EQ(Read("C:\\Program Files\\Maker\\Product\\last.txt"), Bytes("last"));
}

// Each file's name passes too quickly to show them all, but the label never
// lags behind the file in hand: while a large file is written, it names it.
TEST_F(WizardInstallTest, TheStatusLabelNamesTheFileInHand) {
  LargeFiles();
  std::vector<std::string> whileWriting;
  machine.process.onPump = [&] {
    if (TemporaryFilesLeft(kFolder) && Exists("Sub\\b.txt")) whileWriting.push_back(Find("statusLabel").Text());
  };
  EXPECT_EQ(RunProgram(), kExitFinished);
  ASSERT_GT(whileWriting.size(), 2u);
  EXPECT_EQ(whileWriting.back(), "Extracting big.bin");
}

// Between files the cancel waits for the file in hand.
TEST_F(WizardInstallTest, ACancelBetweenFilesStopsBeforeTheNextOne) {
  package.files.push_back({"@$&%04\\c.txt", 1, kTime, 1, 32, Bytes("gamma")});
  CancelDuringTheRun([this] { return Exists("Sub\\b.txt"); }, os::kIdYes);
  EXPECT_EQ(RunProgram(), kExitCancelled);
  const std::string folder = kFolder;
  EXPECT_TRUE(machine.files.FileExists(folder + "Sub\\b.txt"));
  EXPECT_FALSE(machine.files.FileExists(folder + "c.txt"));
  EXPECT_FALSE(TemporaryFilesLeft(folder));
  EXPECT_NE(Log().find("extraction stopped: cancelled by the user after 2 of 3 files"), std::string::npos) << Log();
}

}  // namespace
}  // namespace orv
