/*
 * Checks RunUninstallLogStep on SystemTest's simulated machine. The fixture gives each copied
 * setting a recognisable value and sets the counts to 0. Each test fills the lists it needs, runs
 * the step, and either compares the log byte for byte with a golden file or reads single keys of
 * its s section through Summary. Other tests cover the trailer the step appends to the
 * uninstaller, the return code 2 on failures that must leave old files as they were, and
 * UninstallerTrailer on its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "format/uninstall_log_text.h"
#include "system_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kUninstaller = "C:\\Program Files\\Product\\Uninstall.exe";
constexpr const char* kLogPath = "C:\\Program Files\\Product\\Uninstall.ini";

// Settings the s section copies as they are stored.
constexpr int kCopiedSettings[] = {60, 70, 71, 81, 80, 75, 64, 97, 108, 68, 74, 66, 69, 72, 73, 78};

// Golden files are read from and written to the source tree rather than the build tree, so an
// update lands where it can be committed.
std::string GoldenPath(const std::string& name) {
  return std::string(ORV_SOURCE_DIR) + "/tests/native/golden/" + name;
}

std::string ReadGolden(const std::string& name) {
  std::ifstream in(GoldenPath(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UninstallLogTest : public SystemTest {
 protected:
  UninstallLogTest() {
    // Each copied setting holds its own number, as S60, S70 and so on, so the golden files show
    // which value went to which key. The counts start at 0, so any list a test does not fill is
    // counted as empty.
    for (int s : kCopiedSettings) Setting(s, "S" + std::to_string(s));
    Setting(27, "(c) 2024 @$&%04 Co");
    Setting(49, "1");
    Setting(91, "@$&%04\\Uninstall.exe");
    Setting(92, "@$&%04\\Uninstall.ini");
    for (int count : {20, 24, 25, 31, 40, 45, 50, 54, 93, 96}) Setting(count, "0");
  }

  // Runs the step and compares the log with its golden file byte for byte.
  // ORV_UPDATE_GOLDEN=1 rewrites the golden file instead, for a person to
  // read and commit.
  void ExpectGolden(const std::string& name) {
    TStepContext context = Context();
    EXPECT_EQ(RunUninstallLogStep(context), 0);
    const std::string log = ReadText(kLogPath);
    // Only the presence of the variable is checked, so any value, even 0, rewrites the file, and
    // no comparison runs.
    if (std::getenv("ORV_UPDATE_GOLDEN")) {
      std::ofstream(GoldenPath(name), std::ios::binary) << log;
      return;
    }
    const std::string golden = ReadGolden(name);
    ASSERT_FALSE(golden.empty()) << "no golden file " << name;
    EXPECT_EQ(log, golden) << name;
    EXPECT_TRUE(installed.Paths().empty()) << "the list is handed over";
  }

  // The value of a key of the s section.
  std::string Summary(int key) {
    const std::string log = ReadText(kLogPath);
    // The marker starts with CR LF so that key 7 cannot match inside 47=, and the search starts at
    // the s section header. For key 47 the value runs from after \r\n47= to the next CR LF.
    const std::string marker = "\r\n" + std::to_string(key) + "=";
    const auto s = log.find("[s]\r\n");
    const auto at = log.find(marker, s);
    if (s == std::string::npos || at == std::string::npos) return "<missing>";
    const auto begin = at + marker.size();
    return log.substr(begin, log.find("\r\n", begin) - begin);
  }
};

TEST_F(UninstallLogTest, EmptyPackage) {
  ExpectGolden("uninstall_empty.ini");
  // With every list empty, the eleven keys 37 to 47 read 0, and the four keys 33 to 36 are present
  // but empty.
  for (int key : {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}) EXPECT_EQ(Summary(key), "0") << key;
  for (int key : {33, 34, 35, 36}) EXPECT_EQ(Summary(key), "") << key;
}

TEST_F(UninstallLogTest, RegistryEntriesFlaggedThenUninstallOnlyKeysInOneSequence) {
  SetList(kSectionRegistryEntries, 50,
          {{"2", "Software\\Example\\One", "A", "x", "0", "1", "1"},
           {"2", "Software\\Example\\Two", "B", "x", "0", "1", "0"},
           {"1", "Software\\Example\\Three", "@$&%04", "x", "0", "1", "01"}});
  SetList(kSectionUninstallKeys, 96, {{"0", ".nwn", ""}});
  ExpectGolden("uninstall_registry.ini");
  EXPECT_EQ(Summary(43), "3");
  EXPECT_EQ(Summary(47), "3");
}

TEST_F(UninstallLogTest, OnlyFlaggedFoldersAreListedButAllAreCounted) {
  SetList(kSectionFolders, 93, {{"@$&%04\\data", "0"}, {"@$&%04\\logs", "1"}});
  ExpectGolden("uninstall_folders.ini");
  // Key 37 counts only the folder flagged 1 (logs), which alone is listed, while key 40 counts
  // both.
  EXPECT_EQ(Summary(37), "1");
  EXPECT_EQ(Summary(40), "2");
  EXPECT_EQ(Summary(47), "3");
}

// A value with line breaks (from a hostile registry variable, say) stays on
// its own line: it cannot add a section of files for the uninstaller to delete.
TEST_F(UninstallLogTest, LineBreaksInAValueCannotAddLinesToTheLog) {
  // Each CR and each LF in the value becomes a space: every CR LF pair turns into two spaces, and
  // the lone LF and the trailing CR into one each, as the expected line shows.
  SetList(kSectionFolders, 93, {{"@$&%04\\data\r\n[f]\r\n1=C:\\Windows\\evil.dll\n2=x\r", "1"}});
  TStepContext context = Context();
  EXPECT_EQ(RunUninstallLogStep(context), 0);
  const std::string log = ReadText(kLogPath);
  size_t sections = 0;
  for (size_t at = log.find("[f]"); at != std::string::npos; at = log.find("[f]", at + 1)) ++sections;
  EXPECT_EQ(sections, 2u) << "the real section, and the text inside the value";
  EXPECT_NE(log.find("\r\n1=C:\\Program Files\\Product\\data  [f]  1=C:\\Windows\\evil.dll 2=x \r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("\r\n1=C:\\Windows"), std::string::npos);
  EXPECT_EQ(Summary(37), "1");
}

TEST_F(UninstallLogTest, UninstallCommandsInterleaveBeforeAndAfterSections) {
  SetList(kSectionCommands, 40,
          {{"", "@$&%04\\setup-helper.exe", "/install", "1", "0", "1"},
           {"", "@$&%04\\tool.exe", "/stop", "0", "0", "1"},
           {"", "@$&%04\\cleanup.exe", "/all", "1", "1", "0"},
           {"", "@$&%04\\tool.exe", "/forget", "5", "0", "0"}});
  Setting(40, "1");
  Setting(25, "3");
  ExpectGolden("uninstall_commands.ini");
  EXPECT_EQ(Summary(45), "2");
  EXPECT_EQ(Summary(46), "1");
}

TEST_F(UninstallLogTest, FontsIniEntriesAndExtraEntries) {
  SetList(kSectionFonts, 31, {{"Sans (TrueType)", "@$&%15\\sans.ttf"}, {"Mono (TrueType)", "@$&%04\\mono.ttf"}});
  SetList(kSectionIniEntries, 24,
          {{"@$&%04\\product.ini", "Paths", "Home", "@$&%04", "1", "1"},
           {"@$&%04\\product.ini", "Paths", "Temp", "x", "1", "0"},
           {"@$&%02\\win.ini", "Product", "Installed", "1", "0", "1"}});
  SetList(kSectionExtraUninstall, 45, {{"3", "@$&%04\\cache"}, {"@$&%04", "@$&%04\\*.tmp"}});
  ExpectGolden("uninstall_fonts_ini_extra.ini");
  EXPECT_EQ(Summary(38), "2");
  EXPECT_EQ(Summary(41), "2");
  EXPECT_EQ(Summary(44), "2");
}

TEST_F(UninstallLogTest, EverySectionInItsOrderWithTheSum) {
  installed.Add("C:\\Program Files\\Product\\app.exe");
  installed.Add("C:\\Users\\user\\Desktop\\Product.lnk");
  installed.Add("C:\\Program Files\\Product\\app.exe");
  SetList(kSectionFolders, 93, {{"@$&%04\\logs", "1"}});
  SetList(kSectionExtraUninstall, 45, {{"7", "@$&%04\\cache"}});
  SetList(kSectionComponents, 20, {{"@$&%04\\a.dll", "1"}, {"@$&%04\\b.dll", "0"}, {"@$&%04\\c.dll", "1"}});
  SetList(kSectionIniEntries, 24, {{"@$&%04\\product.ini", "Paths", "Home", "@$&%04", "1", "1"}});
  SetList(kSectionRegistryEntries, 50, {{"2", "Software\\Example", "Path", "@$&%04", "0", "1", "1"}});
  SetList(kSectionUninstallKeys, 96, {{"1", "Software\\Example\\Settings", ""}});
  Setting(25, "2");
  SetList(kSectionCommands, 40, {{"", "@$&%04\\a.exe", "", "1", "1", "1"}, {"", "@$&%04\\b.exe", "-q", "0", "0", "0"}});
  Setting(40, "0");
  SetList(kSectionFonts, 31, {{"Sans (TrueType)", "@$&%15\\sans.ttf"}});
  ExpectGolden("uninstall_full.ini");
  // 93, 45 and 31 (1 each) and the counts 1 + 3 + 2 + 2 + 1 + 1 + 1.
  EXPECT_EQ(Summary(47), "14");
}

TEST_F(UninstallLogTest, TrailerGrowsAnExistingUninstallerByImagePathAndLengths) {
  const std::string exe(1000, 'x');
  WriteText(kUninstaller, exe);
  const std::vector<uint8_t> image = {'B', 'M', 1, 2, 3, 4, 5};
  state.bitmaps[4] = image;
  TStepContext context = Context();
  EXPECT_EQ(RunUninstallLogStep(context), 0);

  const auto bytes = machine.files.ReadFile(kUninstaller);
  const std::string path = kLogPath;
  // After the old program bytes come the image, its length as 4 little-endian bytes, the log path,
  // and the path's length as 2 little-endian bytes: here 1000 + 7 + 4 + 38 + 2 = 1051 bytes.
  ASSERT_EQ(bytes.size(), exe.size() + image.size() + 4 + path.size() + 2);
  EXPECT_TRUE(std::equal(exe.begin(), exe.end(), bytes.begin()));
  // The last two bytes give the path length. That locates the path, and the 4 bytes just before it
  // hold the image length.
  const size_t l = bytes[bytes.size() - 2] | bytes[bytes.size() - 1] << 8;
  EXPECT_EQ(l, path.size());
  const size_t pathAt = bytes.size() - 2 - l;
  EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(pathAt), bytes.end() - 2), path);
  const size_t n = bytes[pathAt - 4] | bytes[pathAt - 3] << 8 | bytes[pathAt - 2] << 16 | size_t{bytes[pathAt - 1]} << 24;
  EXPECT_EQ(n, image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin() + static_cast<long>(exe.size())));
}

TEST_F(UninstallLogTest, TrailerCreatesAMissingUninstallerAndIsLeftOutWhenTheHeaderIsOff) {
  TStepContext context = Context();
  EXPECT_EQ(RunUninstallLogStep(context), 0);
  // No header image item: an empty image, so the path is still found.
  const std::string path = kLogPath;
  // With no image, the trailer is 4 zero bytes, the 38-byte path, and the length bytes 38, 0.
  std::vector<uint8_t> expected = {0, 0, 0, 0};
  expected.insert(expected.end(), path.begin(), path.end());
  expected.push_back(static_cast<uint8_t>(path.size()));
  expected.push_back(0);
  EXPECT_EQ(machine.files.ReadFile(kUninstaller), expected);

  machine.files.DeleteFile(kUninstaller);
  Setting(49, "0");
  EXPECT_EQ(RunUninstallLogStep(context), 0);
  EXPECT_FALSE(machine.files.FileExists(kUninstaller));
  EXPECT_TRUE(machine.files.FileExists(kLogPath));
}

TEST_F(UninstallLogTest, ALogOrTrailerThatCannotBeWrittenWholeLeavesTheOldFilesAsTheyWere) {
  for (int i = 0; i < 20; ++i) installed.Add("C:\\Program Files\\Product\\file" + std::to_string(i) + ".dat");
  WriteText(kLogPath, "old log");
  const std::string exe(1000, 'x');
  WriteText(kUninstaller, exe);
  // The 300-byte image makes the trailer alone 300 + 4 + 38 + 2 = 344 bytes.
  state.bitmaps[4] = std::vector<uint8_t>(300, 'B');
  // Room for a copy of the uninstaller, but not for its trailer or the log.
  machine.files.freeBytes = 1100;
  TStepContext context = Context();
  EXPECT_EQ(RunUninstallLogStep(context), 2);
  EXPECT_EQ(ReadText(kLogPath), "old log");
  EXPECT_EQ(ReadText(kUninstaller), exe);
  EXPECT_EQ(machine.files.ListFiles("C:\\Program Files\\Product").size(), 2u) << "no temporary file is left";
}

TEST_F(UninstallLogTest, EmptyPathsAreFailuresThatWriteNothing) {
  // Both path settings are changed from the fixture's values, 91 to an empty string. The step must
  // fail with 2 before creating any file.
  Setting(91, "");
  Setting(92, "@$&%00");
  TStepContext context = Context();
  EXPECT_EQ(RunUninstallLogStep(context), 2);
  // Nothing was made in the current folder, where a bare name would land.
  EXPECT_EQ(machine.files.ListFiles(machine.files.currentFolder), std::vector<std::string>{".keep"});
}

TEST_F(UninstallLogTest, AReplacedLogIsRewrittenWholeAndOnTheDiskBeforeTheMove) {
  // The old log is 5000 bytes, longer than the new one, so matching the empty golden file shows
  // that none of it is left. The only file flushed is the temporary one in the product folder.
  WriteText(kLogPath, std::string(5000, 'o'));
  ExpectGolden("uninstall_empty.ini");
  EXPECT_EQ(machine.files.flushedToDisk, std::vector<std::string>{"C:\\Program Files\\Product\\~setup0.tmp"});
}

TEST(UninstallerTrailer, TooLongAPathHasNoTrailer) {
  // A 70000-character path exceeds what the 2-byte length field can hold, so no trailer is built.
  // An empty image and an 8-character path give 4 + 8 + 2 = 14 bytes.
  EXPECT_TRUE(UninstallerTrailer({'B', 'M'}, std::string(70000, 'a')).empty());
  EXPECT_EQ(UninstallerTrailer({}, "C:\\u.ini").size(), 4u + 8u + 2u);
}

}  // namespace
}  // namespace orv::test
