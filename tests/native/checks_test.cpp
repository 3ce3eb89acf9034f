/*
 * Exercises the startup checks and their helpers: classing a Windows version word and testing the
 * class against a mask, reading decimal text, listing installed .NET versions from registry policy
 * subkeys, matching a required .NET version, and finding and closing other windows by title. The
 * table tests call the helpers directly on plain values, a simulated registry or a window list.
 * StartupCheckTest runs the whole check sequence on a simulated machine whose settings let every
 * check pass, so each test changes one input and reads the exit code and the message boxes that
 * result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "os/sim/sim.h"
#include "app/checks.h"
#include "engine/windows_version.h"
#include "app/close_windows.h"
#include "app/dotnet_version.h"
#include "base/exit_codes.h"
#include "app/setup_state.h"

namespace orv {
namespace {

TEST(WindowsVersionClass, Table) {
  struct Case { const char* system; uint32_t version; int versionClass; bool allowedBy509; };
  // The last case puts a build number above the low word and still maps to XP's class 6, so the
  // build number does not change the class.
  const Case cases[] = {
      {"Win32s on 3.1", 0x80000003u | (10u << 8), 0, true},
      {"95", sim::kVersion95, 1, false},
      {"95 OSR2 (4.03)", 0x80000004u | (3u << 8), 1, false},
      {"98", sim::kVersion98, 2, true},
      {"98 SE (4.10)", 0x80000004u | (10u << 8), 2, true},
      {"ME", sim::kVersionMe, 3, true},
      {"NT 3.51", 0x3u | (51u << 8), 4, true},
      {"NT 4", sim::kVersionNt4, 4, true},
      {"2000", sim::kVersion2000, 5, true},
      {"XP", sim::kVersionXp, 6, true},
      {"2003", sim::kVersion2003, 7, true},
      {"Vista", sim::kVersionVista, 8, true},
      {"7", sim::kVersion7, 6, true},
      {"8", sim::kVersion8, 8, true},
      {"8.1 (6.3)", 0x6u | (3u << 8), 8, true},
      {"10", sim::kVersion10, 8, true},
      {"build number in the high word", sim::kVersionXp | (2600u << 16), 6, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsVersionClass(c.version), c.versionClass) << c.system;
    // Mask 509 is 0x1FD, which has bits 0 and 2 through 8 set and bit 1 clear, so only class 1,
    // the 95 family, is refused.
    EXPECT_EQ(VersionClassAllowed(509, c.versionClass), c.allowedBy509) << c.system;
  }
  // Only the low 16 bits of the mask count.
  EXPECT_FALSE(VersionClassAllowed(0x10000 | 0x2, 0));
  // A mask of -1 has every low bit set and allows any class; a mask of 0 allows none.
  EXPECT_TRUE(VersionClassAllowed(-1, 8));
  EXPECT_FALSE(VersionClassAllowed(0, 6));
}

TEST(DecimalReading, Table) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"2.0", 2.0},      {"1.1", 1.1},   {"1.1.4322", 1.1}, {"2.0.50727", 2.0}, {"4.0", 4.0},
      {"4.0.30319", 4.0}, {"-1.5", -1.5}, {"3", 3.0},        {"", 0.0},         {"x", 0.0},
      {"1a.5", 1.5},     {"2.5e1", 25.0}, {"25E-1x9", 2.5},  {"1.5e", 1.5},     {".5", 0.5},
      {"0000000000000000000001.5", 1.5},
  };
  // The table fixes how the leading number is read: a second point ends it ("1.1.4322" gives 1.1),
  // text without digits gives 0, the exponent letter may be in either case, a trailing "e" with no
  // digits is ignored, and "1a.5" still reads as 1.5.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadDecimal(c.text), c.value) << c.text;
  // The same text read twice gives the very same number, so equality holds.
  EXPECT_EQ(ReadDecimal(std::string("v1.1").substr(1)), ReadDecimal("1.1"));
  // Endless digits or exponents give a number, never NaN: a comparison with
  // NaN would let every requirement pass.
  EXPECT_FALSE(std::isnan(ReadDecimal(std::string(5000, '9'))));
  // Five thousand zeros after the point must not change the value, which stays exactly 1.0.
  EXPECT_DOUBLE_EQ(ReadDecimal("1." + std::string(5000, '0')), 1.0);
  EXPECT_FALSE(std::isnan(ReadDecimal("1e99999999999")));
  EXPECT_EQ(ReadDecimal("0e999"), 0.0);
  // Five hundred nines with a huge negative exponent set an overflowing mantissa against an
  // underflowing scale; the result must still be a number.
  EXPECT_FALSE(std::isnan(ReadDecimal(std::string(500, '9') + "e-99999999999")));
}

TEST(DotNetVersions, PolicySubkeysNameTheVersions) {
  sim::TSimMachine machine;
  const std::string policy = "SOFTWARE\\Microsoft\\.NETFramework\\policy";
  // With no policy key at all the list is empty rather than an error.
  EXPECT_TRUE(InstalledDotNetVersions(machine.registry).empty());
  // Only "v1.1", "V2.0" and "v4.0" yield versions, so the prefix letter may be in either case,
  // while "v3", the plain words and "x5.0" give nothing.
  for (const char* name : {"v1.1", "V2.0", "v4.0", "v3", "Upgrades", "standards", "x5.0"})
    machine.registry.CreateKey(os::kHkeyLocalMachine, policy + "\\" + name);
  auto versions = InstalledDotNetVersions(machine.registry);
  std::sort(versions.begin(), versions.end());
  EXPECT_EQ(versions, (std::vector<double>{1.1, 2.0, 4.0}));
  // Reading the key leaves the registry as it was.
  const size_t keys = machine.registry.KeyCount();
  InstalledDotNetVersions(machine.registry);
  EXPECT_EQ(machine.registry.KeyCount(), keys);
}

TEST(DotNetRequirement, Table) {
  const std::vector<double> all = {1.1, 2.0, 4.0};
  struct Case { double required; std::vector<double> installed; bool newer; bool met; };
  const Case cases[] = {
      // Newer versions allowed: the highest must reach the required one.
      {2.0, all, true, true},
      {4.0, all, true, true},
      {4.5, all, true, false},
      {2.0, {1.1}, true, false},
      {2.0, {}, true, false},
      // Exactly: the highest installed version must be the required one, so
      // a newer runtime beside it does not pass.
      {2.0, all, false, false},
      {4.0, all, false, true},
      {1.1, all, false, false},
      {3.5, all, false, false},
      {2.0, {4.0}, false, false},
      {2.0, {2.0}, false, true},
      {2.0, {}, false, false},
      {0.0, {}, false, true},
  };
  // The last exact case passes with nothing installed because 0.0 is required; the fixture relies
  // on this by storing "0" as the required version in setting 100.
  for (const auto& c : cases)
    EXPECT_EQ(DotNetRequirementMet(c.required, c.installed, c.newer), c.met)
        << c.required << (c.newer ? " or newer" : " exactly") << " against " << c.installed.size();
}

// A state on the simulated machine with the checks' messages installed.
class StartupCheckTest : public ::testing::Test {
 protected:
  StartupCheckTest() {
    // Messages 1 to 87 read "message N", so a box's text shows which message numbers went into it.
    TEntryList messages(1, 87);
    for (int m = 1; m <= 87; ++m) messages.Texts().push_back("message " + std::to_string(m));
    state.messages.Install(messages, 0);
    state.startup.setupTitle = "Product 1.0 Installation";
    auto& s = state.record.settings;
    // The tests below show these settings at "0" keeping the download address, the newer-version
    // allowance, the administrator demand, the required .NET version and window closing out of the
    // way.
    for (int i : {2, 85, 99, 100, 103}) s.Set(i, "0");
    // Mask 509 lets the simulated machine's default version pass; setting 62 is the text joined to
    // message 52 when the version check fails.
    s.Set(61, "509");
    s.Set(62, "Windows 98/ME/NT/2000/XP.");
    // Setting 65 is the caption of the version refusal box only; the other boxes take the setup
    // title set above.
    s.Set(65, "@$&%04 Installation");
    state.workFolder.Create();
    // A file in the work folder lets Run confirm that ending the process removed the folder
    // together with its contents.
    state.workFolder.WriteWorkFile(15, {1});
  }

  // Runs the checks; the exit code when they end the process, -1 when not.
  int Run() {
    // RunStartupChecks ends the process by throwing os::TProcessEnded, whose code Run returns;
    // every such end must also have deleted the work folder.
    try {
      RunStartupChecks(state);
      return -1;
    } catch (const os::TProcessEnded& end) {
      EXPECT_FALSE(machine.files.FolderExists(state.workFolder.Path())) << "work folder left";
      return end.code;
    }
  }

  void InstallDotNet(std::initializer_list<const char*> versions) {
    for (const char* v : versions)
      machine.registry.CreateKey(os::kHkeyLocalMachine,
                                 std::string("SOFTWARE\\Microsoft\\.NETFramework\\policy\\") + v);
  }

  sim::TSimMachine machine;
  TSetupState state{machine.Os()};
  std::vector<sim::TMessageBoxCall>& boxes = machine.process.messageBoxes;
};

TEST_F(StartupCheckTest, AllPassingChangesNothing) {
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(machine.files.FolderExists(state.workFolder.Path()));
}

TEST_F(StartupCheckTest, WindowsVersionRefusedWithItsMessage) {
  machine.system.version = sim::kVersion95;
  EXPECT_EQ(Run(), kExitRefused);
  ASSERT_EQ(boxes.size(), 1u);
  // Setting 62 follows message 52 directly, with no blank between them.
  EXPECT_EQ(boxes[0].text, "message 52Windows 98/ME/NT/2000/XP.");
  EXPECT_EQ(boxes[0].caption, "@$&%04 Installation");  // setting 65 as stored
  EXPECT_EQ(boxes[0].flags, os::kMbOk | os::kMbIconWarning);
  EXPECT_EQ(boxes[0].owner, sim::TSimProcess::kApplicationWindow);
}

TEST_F(StartupCheckTest, WindowsVersionRefusedQuietlyWhenSilent) {
  machine.system.version = sim::kVersion95;
  state.startup.silent = true;
  EXPECT_EQ(Run(), kExitRefused);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupCheckTest, AdministratorRequired) {
  state.record.settings.Set(99, "1");
  EXPECT_EQ(Run(), -1);  // the machine's user is an administrator
  machine.system.administrator = false;
  state.startup.silent = true;  // the message is shown in silent mode too
  EXPECT_EQ(Run(), kExitRefused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "message 85");
  EXPECT_EQ(boxes[0].caption, "Product 1.0 Installation");
  EXPECT_EQ(boxes[0].flags, os::kMbOk | os::kMbIconWarning);
}

TEST_F(StartupCheckTest, DotNetPassesOrFailsBySetting85) {
  InstallDotNet({"v1.1", "v2.0", "v4.0"});
  state.record.settings.Set(100, "4.0");
  EXPECT_EQ(Run(), -1);  // exactly the highest installed version
  // Allowing newer versions through setting 85 lets 2.0 pass against the installed 4.0.
  state.record.settings.Set(100, "2.0");
  state.record.settings.Set(85, "1");
  EXPECT_EQ(Run(), -1);  // a newer one is enough
  state.record.settings.Set(100, "4.5");
  // 4.5 is above every installed version, so even with newer versions allowed the check refuses
  // with message 86.
  EXPECT_EQ(Run(), kExitRefused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "message 86");
  EXPECT_EQ(boxes[0].flags, os::kMbOk | os::kMbIconWarning);
  // With setting 2 at "0" no download is offered, so nothing is opened.
  EXPECT_TRUE(machine.system.shellOpened.empty());
  state.record.settings.Set(85, "0");
  state.record.settings.Set(100, "2.0");
  EXPECT_EQ(Run(), kExitRefused);  // 4.0 installed is not 2.0
}

TEST_F(StartupCheckTest, DotNetDownloadOfferYesOpensTheAddress) {
  state.record.settings.Set(100, "2.0");
  state.record.settings.Set(2, "http://example.com/dotnet");
  machine.process.messageBoxAnswers = {os::kIdYes};
  EXPECT_EQ(Run(), kExitRefused);
  ASSERT_EQ(boxes.size(), 1u);
  // A download address joins message 87 to message 86 with a blank and turns the box into a Yes/No
  // question; the check refuses either way.
  EXPECT_EQ(boxes[0].text, "message 86 message 87");
  EXPECT_EQ(boxes[0].caption, "Product 1.0 Installation");
  EXPECT_EQ(boxes[0].flags, os::kMbYesNo | os::kMbIconWarning);
  EXPECT_EQ(machine.system.shellOpened, (std::vector<std::string>{"http://example.com/dotnet"}));
}

TEST_F(StartupCheckTest, DotNetDownloadOfferNoOpensNothing) {
  state.record.settings.Set(100, "2.0");
  state.record.settings.Set(2, "http://example.com/dotnet");
  machine.process.messageBoxAnswers = {os::kIdNo};
  EXPECT_EQ(Run(), kExitRefused);
  EXPECT_TRUE(machine.system.shellOpened.empty());
}

TEST_F(StartupCheckTest, TheChecksRunInOrderAndTheFirstFailureEnds) {
  machine.system.version = sim::kVersion95;
  machine.system.administrator = false;
  state.record.settings.Set(99, "1");
  state.record.settings.Set(100, "2.0");
  EXPECT_EQ(Run(), kExitRefused);
  ASSERT_EQ(boxes.size(), 1u);
  // The version, administrator and .NET checks all fail here, yet only one box appears; rfind at
  // position 0 tests that its text starts with "message 52".
  EXPECT_EQ(boxes[0].text.rfind("message 52", 0), 0u);
}

TEST_F(StartupCheckTest, OtherWindowsAreAskedToCloseWithoutEnding) {
  // The fields after the title mark whether a window is the application's own and whether it
  // closes when asked, as the window tables below use them.
  machine.system.windows = {{0x10, "Product - document.txt", false, true}};
  auto& s = state.record.settings;
  s.Set(103, "1");
  // The window is found although "product" is only part of its title and differs in letter case.
  s.Set(104, "product");
  s.Set(105, "1");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(machine.system.closeRequests, (std::vector<os::TWindow>{0x10}));
}

using TWindows = std::vector<os::TTopWindow>;

TEST(FindWindowToClose, Table) {
  const TWindows windows = {
      {0x1, "Product 1.0 Installation", true},  // our own application window
      {0x2, "Product - Main", false},
      {0x3, "", false},
      {0x4, "ORVANTA builder - Product", false},
      {0x5, "product help", false},
      {0x6, "Product", false},
      {0x7, "PRODUCT", false},
  };
  struct Case { std::string title; bool part; os::TWindow found; };
  // 0x4 also holds "Product", but the part match still yields 0x7, the last match; the empty title
  // never matches, so untitled 0x3 is never returned.
  const Case cases[] = {
      {"Product", true, 0x7},   // the last match in the system's order
      {"help", true, 0x5},
      {"Orvanta", true, 0},     // the builder's windows are never closed
      {"Installation", true, 0},  // nor ours
      {"", true, 0},
      {"Product", false, 0x6},  // the first whole title, letter case aside
      {"product - main", false, 0x2},
      {"Product 1.0 Installation", false, 0},
      {"", false, 0},           // an empty title would find an untitled window
      {"Prod", false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindWindowToClose(windows, c.title, c.part), c.found) << c.title << " " << c.part;
}

TEST(CloseWindowsTitled, PassesEndOnTheSameWindowOrNone) {
  sim::TSimMachine machine;
  TInstallLog log;
  // A window that does not close at once is asked once: the next pass finds
  // it again and the passes end.
  machine.system.windows = {{0x2, "Product A"}, {0x3, "Product B"}};
  EXPECT_EQ(CloseWindowsTitled(machine.system, "Product", true, log), (std::vector<os::TWindow>{0x3}));

  // Windows that close when asked are taken one after the other, last first.
  machine.system.closeRequests.clear();
  machine.system.windows = {{0x2, "Product A", false, true}, {0x3, "Product B", false, true}};
  EXPECT_EQ(CloseWindowsTitled(machine.system, "Product", true, log), (std::vector<os::TWindow>{0x3, 0x2}));
  EXPECT_TRUE(machine.system.windows.empty());

  machine.system.windows = {{0x4, ""}};
  // An empty title ends at the first pass, whether matched whole or by part, even with an untitled
  // window present.
  EXPECT_TRUE(CloseWindowsTitled(machine.system, "", false, log).empty());
  EXPECT_TRUE(CloseWindowsTitled(machine.system, "", true, log).empty());
}

}  // namespace
}  // namespace orv
