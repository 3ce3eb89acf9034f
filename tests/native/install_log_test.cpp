/*
 * Tests the install log on a simulated machine. Each Write stamps a line with the machine's local
 * time and ends it in CR LF. A log that failed to open stays off and writes nothing, and opening
 * with Create replaces an existing file.
 */
#include <gtest/gtest.h>

#include "os/sim/sim.h"
#include "base/install_log.h"

namespace orv {
namespace {

std::string FileText(sim::TSimMachine& machine, const std::string& path) {
  const auto bytes = machine.files.ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(InstallLog, LinesCarryATimeStampAndEndInCrLf) {
  sim::TSimMachine machine;
  TInstallLog log;
  ASSERT_TRUE(log.Open(machine.files.Open("C:\\setup.log", os::TOpenMode::Create), machine.system));
  // The bool prints as yes and the uint8_t as a number. Quoted wraps its text in quotes, writes CR
  // and LF as hex escapes, and leaves the inner quote as is.
  log.Write("items: ", 3, ", silent ", true, ", kind ", uint8_t{15}, ' ', Quoted("a\r\nb\"c"));
  // The stamp is read at each Write, so the second line carries this new time.
  machine.system.localTime = {2025, 1, 2, 3, 4, 5, 6};
  log.Write("second");
  log.Close();
  EXPECT_EQ(FileText(machine, "C:\\setup.log"),
            "2024-05-17 09:30:15.250  items: 3, silent yes, kind 15 \"a\\x0D\\x0Ab\"c\"\r\n"
            "2025-01-02 03:04:05.006  second\r\n");
}

TEST(InstallLog, OffWritesNothingAndAnUnwritablePathLeavesItOff) {
  sim::TSimMachine machine;
  TInstallLog off;
  EXPECT_FALSE(off.On());
  off.Write("nothing");  // no file, no failure

  TInstallLog log;
  // Opening fails because the folder does not exist, so Open returns false and no folder is
  // created.
  EXPECT_FALSE(log.Open(machine.files.Open("C:\\No Such Folder\\setup.log", os::TOpenMode::Create), machine.system));
  EXPECT_FALSE(log.On());
  log.Write("still nothing");
  EXPECT_FALSE(machine.files.FolderExists("C:\\No Such Folder"));
}

TEST(InstallLog, AnExistingFileIsReplaced) {
  sim::TSimMachine machine;
  machine.files.WriteFile("C:\\setup.log", std::vector<uint8_t>(1000, 'x'));
  TInstallLog log;
  ASSERT_TRUE(log.Open(machine.files.Open("C:\\setup.log", os::TOpenMode::Create), machine.system));
  log.Write("fresh");
  log.Close();
  EXPECT_EQ(FileText(machine, "C:\\setup.log"), "2024-05-17 09:30:15.250  fresh\r\n");
}

}  // namespace
}  // namespace orv
