// The installation run on the simulated machine: its steps in order with
// their status texts and progress, the checks that refuse a damaged package
// before anything changes, and the silent installation from the command line.
#include <gtest/gtest.h>

#include "engine/installation_run.h"
#include "install_fixture.h"
#include "base/exit_codes.h"
#include "app/startup.h"

namespace orv {
namespace {

using test::Bytes;
using test::Noise;

constexpr int64_t kTime = 133604118152500000;

class RunTest : public test::InstallTest {
 protected:
  RunTest() {
    package.files = {{"@$&%04\\a.txt", 1, kTime, 1, 32, Bytes("alpha")},
                     {"@$&%04\\Sub\\b.txt", 1, kTime, 1, 32, Bytes("beta")}};
    auto& record = package.package.record;
    record.settings.Set(93, "1");
    record.lists[kSectionFolders] = TEntryList(2, 1);
    record.lists[kSectionFolders].Texts() = {"@$&%04\\Data\\Logs", "1"};
  }

  // Runs the installation with a recording installing page; the code the
  // program ended with, or -1 when the run handed over to the next page.
  int Run() {
    page = std::make_unique<test::TRecordingPage>(state->record.settings);
    page->onNextPage = [this] { workFolderAtHandOver = machine.files.FolderExists(state->workFolder.Path()); };
    return EndCode([&] { ActOn(RunInstallation(*state, page.get()), page.get()); });
  }

  std::unique_ptr<test::TRecordingPage> page;
  bool workFolderAtHandOver = true;
};

TEST_F(RunTest, StepsRunInOrderWithTheirStatusTexts) {
  Prepare();
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(page->statuses, (std::vector<std::string>{
                                "Message 57",                                  // commands before
                                "Extracting files...", "Extracting a.txt", "Extracting b.txt",
                                "Message 80",                                  // folders
                                "Message 37",                                  // registry
                                "Message 38",                                  // shortcuts
                                "Message 60",                                  // INI entries
                                "Message 57",                                  // commands after
                                "Message 40"}));                               // cleanup
  EXPECT_EQ(page->range, 27);
  EXPECT_EQ(page->positions, (std::vector<int32_t>{1, 2, 3, 27})) << "two files, one folder, then full";
  EXPECT_EQ(machine.process.sleeps, (std::vector<unsigned>{4, 4, 4, 100}));
  EXPECT_EQ(page->nextPages, 1);
  EXPECT_FALSE(workFolderAtHandOver) << "the work folder is gone before the next page";
  EXPECT_EQ(Read("C:\\Target\\Sub\\b.txt"), Bytes("beta"));
  EXPECT_TRUE(machine.files.FolderExists("C:\\Target\\Data\\Logs"));
}

TEST_F(RunTest, ManyStepsDoNotWait) {
  package.package.record.settings.Set(48, "32");
  Prepare();
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(machine.process.sleeps, std::vector<unsigned>{100});
  EXPECT_EQ(page->positions.back(), 32);
}

// Letting messages through costs a round trip to the window system; with
// many steps it happens once the last time is long enough ago, and a step
// status shown "now" is always painted.
TEST(ProgressTest, ManyStepsLetMessagesThroughAsTimePasses) {
  sim::TSimMachine machine;
  TInstallLog log;  // off
  auto& process = machine.process;
  TProgress progress(process, log, nullptr);
  progress.SetMaximum(1000);
  for (int i = 0; i < 5; ++i) progress.Step();
  EXPECT_EQ(process.pumps, 1) << "the first step, and none while no time passed";
  process.ticks += TProgress::kResponsiveMs - 1;
  progress.Step();
  progress.ShowStatusSoon("Extracting a.txt");
  EXPECT_EQ(process.pumps, 1);
  process.ticks += 1;
  progress.ShowStatusSoon("Extracting b.txt");
  progress.Step();
  EXPECT_EQ(process.pumps, 2);
  progress.ShowStatusNow("Creating shortcuts...");
  EXPECT_EQ(process.pumps, 3);
  EXPECT_TRUE(process.sleeps.empty());

  progress.SetMaximum(TProgress::kVisibleStepsBelow - 1);
  progress.Step();
  progress.Step();
  EXPECT_EQ(process.pumps, 5) << "few steps: every one is seen";
  EXPECT_EQ(process.sleeps, (std::vector<unsigned>{4, 4}));
}

TEST_F(RunTest, TheUninstallLogAndComponentsTakeTheirPlaces) {
  auto& record = package.package.record;
  record.settings.Set(56, "1");
  record.settings.Set(20, "2");
  record.lists[kSectionComponents] = TEntryList(2, 2);
  record.lists[kSectionComponents].Texts() = {"@$&%04\\a.dll", "1", "@$&%04\\b.ocx", "0"};
  Prepare();
  Run();
  const auto& s = page->statuses;
  const auto at = [&](const std::string& text) { return std::find(s.begin(), s.end(), text) - s.begin(); };
  EXPECT_EQ(at("Message 39"), at("Message 38") + 1);
  EXPECT_EQ(at("Message 60"), at("Message 39") + 1);
  EXPECT_EQ(at("Message 58C:\\Target\\a.dll"), at("Message 60") + 1);
  EXPECT_EQ(at("Message 58C:\\Target\\b.ocx"), at("Message 60") + 2);
  EXPECT_EQ(s.back(), "Message 40");
}

// Everything a run could change: the target folder and its files.
class RefusedRunTest : public RunTest, public ::testing::WithParamInterface<bool> {
 protected:
  RefusedRunTest() {
    package.singleBlock = GetParam();
    // A small file first, then enough data that a damaged end lies far
    // behind it: without the check the first file would be replaced.
    package.files.push_back({"@$&%04\\c.bin", 1, kTime, 1, 32, Noise(300000, 3)});
    package.diskSizes = {1 << 30};
  }

  void ExpectNothingChanged(const std::vector<std::string>& before) {
    EXPECT_EQ(FilesUnder("C:\\Target"), before);
    EXPECT_EQ(Read("C:\\Target\\a.txt"), Bytes("old alpha"));
    ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
    EXPECT_EQ(machine.process.messageBoxes[0].text, kCorruptMessage);
    EXPECT_TRUE(page->statuses.empty()) << "not even the commands before installation ran";
    EXPECT_FALSE(machine.files.FolderExists(state->workFolder.Path()));
  }
};

INSTANTIATE_TEST_SUITE_P(Layouts, RefusedRunTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SingleBlock" : "PerFile"; });

TEST_P(RefusedRunTest, AWrongSettingsChecksumChangesNothing) {
  Existing("C:\\Target\\a.txt", "old alpha", kTime - 1);
  package.checksumOverride = "WRONG";
  Prepare();
  const auto before = FilesUnder("C:\\Target");
  EXPECT_EQ(Run(), kExitCorrupt);
  ExpectNothingChanged(before);
}

TEST_P(RefusedRunTest, ADamagedChunkFoundBeforeTheFirstChangeChangesNothing) {
  Existing("C:\\Target\\a.txt", "old alpha", kTime - 1);
  auto built = package.Build();
  // A byte near the end of the file data: inside the last file's data.
  const size_t fileDataEnd = built.setup.size() - 42 - 1 - 8 * built.blockSizes.size();
  built.setup[fileDataEnd - 100] ^= 0x40;
  Place(built);
  LoadState();
  const auto before = FilesUnder("C:\\Target");
  EXPECT_EQ(Run(), kExitCorrupt);
  ExpectNothingChanged(before);
}

TEST_F(RunTest, AShortBlockSizeListIsADamagedPackage) {
  package.singleBlock = false;
  package.droppedBlockSizes = 1;
  Existing("C:\\Target\\a.txt", "old alpha", kTime - 1);
  Prepare();
  EXPECT_EQ(Run(), kExitCorrupt);
  EXPECT_EQ(Read("C:\\Target\\a.txt"), Bytes("old alpha"));
  EXPECT_FALSE(machine.files.FileExists("C:\\Target\\Sub\\b.txt"));
}

// The whole program, started silently.
class SilentInstallTest : public RunTest {
 protected:
  int RunProgram() {
    machine.process.commandLine = "setup.exe /S /LOG=C:\\install.log";
    return EndCode([&] { RunSetup(machine.Os(), machine.ui); });
  }

  std::string Log() {
    const auto bytes = Read("C:\\install.log");
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(SilentInstallTest, InstallsIntoTheDefaultFolderAndEndsFinished) {
  package.package.record.settings.Set(58, "@$&%01\\Maker\\Product");
  Place(package.Build());
  EXPECT_EQ(RunProgram(), kExitFinished);
  EXPECT_EQ(Read("C:\\Program Files\\Maker\\Product\\a.txt"), Bytes("alpha"));
  EXPECT_EQ(Read("C:\\Program Files\\Maker\\Product\\Sub\\b.txt"), Bytes("beta"));
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  const std::string log = Log();
  EXPECT_NE(log.find("file 1 \"C:\\Program Files\\Maker\\Product\\a.txt\": new file, written"), std::string::npos) << log;
  EXPECT_NE(log.find("file 2 \"C:\\Program Files\\Maker\\Product\\Sub\\b.txt\": new file, written"), std::string::npos);
  EXPECT_TRUE(test::WorkFolders(machine.files).empty());
}

TEST_F(SilentInstallTest, AFailedItemEndsWithItsOwnCodeAndTheLogNamesIt) {
  package.package.record.settings.Set(58, "C:\\App");
  Existing("C:\\App\\a.txt", "in use", kTime - 1);
  machine.files.lockedFiles = {"C:\\App\\a.txt"};
  Place(package.Build());
  EXPECT_EQ(RunProgram(), kExitItemsFailed);
  machine.files.lockedFiles.clear();
  EXPECT_EQ(Read("C:\\App\\a.txt"), Bytes("in use"));
  EXPECT_EQ(Read("C:\\App\\Sub\\b.txt"), Bytes("beta"));
  EXPECT_NE(Log().find("file 1 \"C:\\App\\a.txt\": replaces the existing file, FAILED"), std::string::npos) << Log();
}

}  // namespace
}  // namespace orv
