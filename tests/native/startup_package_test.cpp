/*
 * Checks what the start-up does with the package appended to the installer. Item kinds are routed
 * either into memory or into work files in a per-run work folder. Any damage ends with the corrupt
 * message and exit code, and planted folders or junctions in the temporary folder stay untouched.
 * Two setups of one user keep separate work folders, and the "test" argument only launches the
 * builder. The fixture builds the installer from a TTestPackage and writes it to the simulated
 * module path. Its Run expects RunSetup to end by throwing TProcessEnded and returns that code.
 */
#include <gtest/gtest.h>

#include "os/sim/sim.h"
#include "sim_setup.h"
#include "base/exit_codes.h"
#include "app/package_items.h"
#include "app/startup.h"
#include "format/setting_names.h"
#include "test_package.h"
#include "ui/form.h"
#include "ui/headless/headless_backend.h"

namespace orv {
namespace {

class StartupPackageTest : public ::testing::Test {
 protected:
  // Kinds 4, 15, 6 and an empty kind 200. Kind 15 appears twice so the later item can be seen
  // replacing the earlier one.
  StartupPackageTest() {
    package.items = {{4, std::vector<uint8_t>{'B', 'M', 1}},
                     {15, std::vector<uint8_t>{'{', '\\', 'r', 't', 'f', '1'}},
                     {6, std::vector<uint8_t>{'B', 'M', 2}},
                     {200, {}},
                     {15, std::vector<uint8_t>{'2'}}};
  }

  void Install(const std::vector<uint8_t>& installer) {
    machine.files.WriteFile(machine.files.modulePath, installer);
  }

  // Runs the program to its end and returns the exit code.
  int Run() {
    // RunSetup ends the simulated process by throwing TProcessEnded; a normal return means the
    // program fell through its end.
    try {
      RunSetup(machine.Os(), machine.ui);
    } catch (const os::TProcessEnded& end) {
      return end.code;
    }
    ADD_FAILURE() << "the program returned instead of ending";
    return -1;
  }


  test::TSimSetupMachine machine;
  test::TTestPackage package;
};

TEST_F(StartupPackageTest, ItemsGoToMemoryOrWorkFiles) {
  Install(package.Build());
  TSetupState state(machine.Os());
  // LoadPackage writes some items as work files, so the work folder must exist before it runs.
  state.workFolder.Create();
  LoadPackage(state);

  EXPECT_EQ(state.bitmaps.at(4), (std::vector<uint8_t>{'B', 'M', 1}));
  EXPECT_FALSE(state.bitmaps.count(6)) << "kind 6 is a work file, not a bitmap";
  EXPECT_EQ(machine.files.ReadFile(state.workFolder.WorkFile(6)), (std::vector<uint8_t>{'B', 'M', 2}));
  // The later item of a kind replaces the earlier one.
  EXPECT_EQ(machine.files.ReadFile(state.workFolder.WorkFile(15)), (std::vector<uint8_t>{'2'}));
  // An item with no bytes still produces its work file.
  EXPECT_TRUE(machine.files.FileExists(state.workFolder.WorkFile(200)));
  EXPECT_EQ(state.setupRecordData, package.record.Serialize());
}

TEST_F(StartupPackageTest, AValidPackageEndsFinishedWithTheWorkFolderRemoved) {
  Install(package.Build());
  EXPECT_EQ(Run(), kExitFinished);
  // No "$inst" folder is left in the temporary folder after a finished run.
  EXPECT_TRUE(test::WorkFolders(machine.files).empty());
  EXPECT_TRUE(machine.process.messageBoxes.empty());
}

std::vector<uint8_t> FlipBit(std::vector<uint8_t> bytes, size_t offset) {
  // Flips one bit; at() throws if the offset lies past the end.
  bytes.at(offset) ^= 0x10;
  return bytes;
}

TEST_F(StartupPackageTest, EveryDamageEndsWithTheCorruptMessageAndNoWorkFolder) {
  const auto good = package.Build();
  const auto setupBlock = EncodeBlock(package.SetupContent(), true);
  auto shortBlock = setupBlock;
  // Seven bytes short of the encoded setup block.
  shortBlock.resize(shortBlock.size() - 7);
  // The setup block follows the stub directly, so the offsets below count from there.
  const size_t setupStart = package.stub.size();
  struct Case {
    const char* what;
    std::vector<uint8_t> installer;
  };
  const Case cases[] = {
      {"wrong signature", FlipBit(good, good.size() - 1)},
      {"file shorter than the trailer", std::vector<uint8_t>(good.end() - 30, good.end())},
      {"flipped bit in a chunk", FlipBit(good, setupStart + 20)},
      {"flipped bit in the block header", FlipBit(good, setupStart + 5)},
      {"truncated block", package.Assemble(shortBlock, {})},
      {"item count past the decoded data",
       [&] {
         auto more = package;
         auto bytes = more.Assemble(setupBlock, {});
         bytes[bytes.size() - 42] = 40;  // C
         return bytes;
       }()},
  };
  for (const auto& c : cases) {
    // A fresh machine per case, so no file, box or folder from an earlier case is seen.
    test::TSimSetupMachine fresh;
    fresh.files.WriteFile(fresh.files.modulePath, c.installer);
    int code = -1;
    try {
      RunSetup(fresh.Os(), fresh.ui);
    } catch (const os::TProcessEnded& end) {
      code = end.code;
    }
    EXPECT_EQ(code, kExitCorrupt) << c.what;
    ASSERT_EQ(fresh.process.messageBoxes.size(), 1u) << c.what;
    const auto& box = fresh.process.messageBoxes[0];
    EXPECT_EQ(box.text, kCorruptMessage) << c.what;
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.flags, os::kMbOk | os::kMbIconError);
    // The box is owned by the application window.
    EXPECT_EQ(box.owner, fresh.process.ApplicationWindow());
    // Even a failure after the work folder was made leaves none behind.
    EXPECT_TRUE(test::WorkFolders(fresh.files).empty()) << c.what;
  }
}

// As the system account the temporary folder is shared with every user, who
// may plant a folder or a junction at the name the work folder once had.
TEST_F(StartupPackageTest, APlantedWorkFolderOrJunctionIsNeitherWrittenIntoNorCleanedUp) {
  // The fixed work-folder name with no per-run suffix. The loop plants it first as a real folder,
  // then as a junction to a system folder.
  const std::string old = machine.files.tempPath + "$inst";
  for (const std::string& victim : {old, std::string("C:\\Windows\\system32")}) {
    test::TSimSetupMachine fresh;
    fresh.files.WriteFile(victim + "\\15.tmp", {'v'});
    fresh.files.WriteFile(victim + "\\6.tmp", {'v'});
    if (victim != old) fresh.files.PlantJunction(old, victim);
    fresh.files.WriteFile(fresh.files.modulePath, package.Build());
    // EndCode runs the lambda and returns the code the process ended with.
    EXPECT_EQ(sim::EndCode([&] { RunSetup(fresh.Os(), fresh.ui); }), kExitFinished) << victim;
    EXPECT_EQ(fresh.files.ReadFile(victim + "\\15.tmp"), std::vector<uint8_t>{'v'}) << victim;
    EXPECT_EQ(fresh.files.ReadFile(victim + "\\6.tmp"), std::vector<uint8_t>{'v'}) << victim;
    // Exactly the two planted files remain: nothing new was written into the victim folder.
    EXPECT_EQ(fresh.files.ListFiles(victim).size(), 2u) << victim;
    // Only the planted "$inst" survives; the run's own folder was removed.
    EXPECT_EQ(test::WorkFolders(fresh.files), std::vector<std::string>{"$inst"}) << victim;
  }
}

// A second setup of the same user, run to its end while the first one waits
// on its welcome page, leaves the first one's work files alone.
TEST_F(StartupPackageTest, TwoSetupsAtOnceKeepTheirWorkFilesApart) {
  package.record.settings.Set(setting::WelcomePage, "1");
  Install(package.Build());
  std::vector<std::string> during;
  int secondCode = -1;
  // Runs on the first setup's message loop while its wizard waits. The secondCode guard makes the
  // nested /S run happen only once however often the loop calls back.
  machine.ui.onMessageLoop = [&] {
    if (secondCode != -1) return;
    const auto first = test::WorkFolders(machine.files);
    machine.process.commandLine = "setup.exe /S";
    secondCode = sim::EndCode([&] { RunSetup(machine.Os(), machine.ui); });
    during = test::WorkFolders(machine.files);
    // After the second run ends, the first run's folder is still the only one, holding its own
    // item contents.
    EXPECT_EQ(during, first) << "the second setup took only its own folder away";
    ASSERT_EQ(during.size(), 1u);
    const std::string work = machine.files.tempPath + during[0] + "\\";
    EXPECT_EQ(machine.files.ReadFile(work + "15.tmp"), (std::vector<uint8_t>{'2'}));
    EXPECT_EQ(machine.files.ReadFile(work + "6.tmp"), (std::vector<uint8_t>{'B', 'M', 2}));
    // Moves the waiting wizard on so the first run can finish.
    ui::headless::Click(*machine.ui.FindForm("wizard")->Find("nextButton"));
  };
  EXPECT_EQ(Run(), kExitFinished);
  EXPECT_EQ(secondCode, kExitFinished);
  EXPECT_EQ(during.size(), 1u);
  EXPECT_TRUE(test::WorkFolders(machine.files).empty());
}

TEST_F(StartupPackageTest, TestModeStartsTheBuilderAndNothingElse) {
  struct Case {
    const char* commandLine;
    bool testMode;
  };
  // Only a lowercase "test" as the first argument after the program path counts; a different case
  // or a later position does not.
  const Case cases[] = {
      {"setup.exe test", true},
      {"\"C:\\My Files\\setup.exe\" test /S", true},
      {"setup.exe TEST", false},
      {"setup.exe Test", false},
      {"setup.exe /S test", false},
  };
  for (const auto& c : cases) {
    test::TSimSetupMachine fresh;
    fresh.process.commandLine = c.commandLine;
    fresh.files.WriteFile(fresh.files.modulePath, package.Build());
    int code = -1;
    try {
      RunSetup(fresh.Os(), fresh.ui);
    } catch (const os::TProcessEnded& end) {
      code = end.code;
    }
    EXPECT_EQ(code, kExitFinished) << c.commandLine;
    if (c.testMode) {
      // Test mode launches the one expected program and leaves no work folder.
      EXPECT_EQ(fresh.process.launched, std::vector<std::string>{"..\\orvanta.exe"}) << c.commandLine;
      EXPECT_TRUE(test::WorkFolders(fresh.files).empty()) << c.commandLine;
    } else {
      EXPECT_TRUE(fresh.process.launched.empty()) << c.commandLine;
    }
  }
}

}  // namespace
}  // namespace orv
