/*
 * Tests the INI entry step on the simulated machine. Each test lists entries of file, section,
 * key, value and two flags, runs the step, then reads the file or its keys back. The step returns
 * the number of files it could not write and takes one progress step per entry.
 */
#include <gtest/gtest.h>

#include "engine/ini_entries.h"
#include "system_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kIni = "C:\\Program Files\\Product\\Config\\product.ini";

class IniEntriesTest : public SystemTest {
 protected:
  int Run() {
    TStepContext context = Context();
    return RunIniStep(context);
  }
};

// With flag zero, only keys that are absent, empty, or hold only spaces are written. Section and
// key names match without regard to case.
TEST_F(IniEntriesTest, OverwriteFlagZeroFillsOnlyMissingOrEmptyKeys) {
  WriteText(kIni, "[Paths]\r\nHome=C:\\Old\r\nEmpty=\r\nBlank=   \r\n");
  SetList(kSectionIniEntries, 24,
          {{"@$&%04\\Config\\product.ini", "Paths", "Home", "@$&%04", "0", "0"},
           {"@$&%04\\Config\\product.ini", "Paths", "Empty", "filled", "0", "0"},
           {"@$&%04\\Config\\product.ini", "paths", "BLANK", "filled too", "0", "0"},
           {"@$&%04\\Config\\product.ini", "Paths", "New", "added", "0", "0"}});
  EXPECT_EQ(Run(), 0);
  // Every entry counts a step, including the one left unwritten.
  EXPECT_EQ(progress.steps, 4);
  auto& ini = machine.changes;
  EXPECT_EQ(ini.ReadProfileText(kIni, "Paths", "Home"), "C:\\Old");
  EXPECT_EQ(ini.ReadProfileText(kIni, "Paths", "Empty"), "filled");
  EXPECT_EQ(ini.ReadProfileText(kIni, "Paths", "Blank"), "filled too");
  EXPECT_EQ(ini.ReadProfileText(kIni, "Paths", "New"), "added");
}

// Flags 1 and 2 both overwrite, and an empty value writes "Key=" rather than removing the key.
TEST_F(IniEntriesTest, OverwriteWritesAlwaysAndAnEmptyValueLeavesTheKeyPresent) {
  WriteText(kIni, "[Paths]\r\nHome=C:\\Old\r\n");
  SetList(kSectionIniEntries, 24,
          {{kIni, "Paths", "Home", "@$&%04", "2", "0"},
           {kIni, "Paths", "Cleared", "", "1", "0"}});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadText(kIni), "[Paths]\r\nHome=C:\\Program Files\\Product\r\nCleared=\r\n");
}

TEST_F(IniEntriesTest, LineBreaksInAnEntryCannotAddLinesToTheFile) {
  SetList(kSectionIniEntries, 24, {{kIni, "Paths\r\n[Evil]", "Home\nRun", "x\r\n[Boot]\r\nshell=evil.exe", "1", "0"}});
  EXPECT_EQ(Run(), 0);
  // Each CR and each LF becomes one space, so the whole entry stays on a single section line and a
  // single key line.
  EXPECT_EQ(ReadText(kIni), "[Paths  [Evil]]\r\nHome Run=x  [Boot]  shell=evil.exe\r\n");
}

TEST_F(IniEntriesTest, TheFilesFolderIsCreatedAndAFileThatCannotBeWrittenCounts) {
  const std::string blocked = "C:\\Program Files\\Product\\blocked.ini";
  machine.files.CreateFolder("C:\\Program Files");
  os::CreateFolders(machine.files, blocked);  // a folder where the file should be
  SetList(kSectionIniEntries, 24,
          {{"@$&%04\\Deep\\Er\\new.ini", "S", "K", "V", "1", "0"}, {blocked, "S", "K", "V", "1", "0"}});
  // The missing folders of the first file's path are created. The second path is a folder, so its
  // write fails and the result is 1.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ReadText("C:\\Program Files\\Product\\Deep\\Er\\new.ini"), "[S]\r\nK=V\r\n");
  // The failed entry still counts its step.
  EXPECT_EQ(progress.steps, 2);
}

}  // namespace
}  // namespace orv::test
