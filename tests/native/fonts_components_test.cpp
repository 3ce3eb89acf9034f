/*
 * Tests the font step and component registration against the simulated machine. FontsTest runs the
 * font step over a list set in the fixture, then reads the Fonts registry key back. The free tests
 * check how the registry data and the key are chosen. The font tests check the progress events,
 * the registry values and the fonts the machine was told to load. The component tests preset an
 * outcome per upper-cased path and check the failure count that RegisterComponent returns.
 */
#include <gtest/gtest.h>

#include "engine/fonts.h"
#include "system_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kNtFonts = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr const char* k9xFonts = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

class FontsTest : public SystemTest {
 protected:
  // Returns the font step's result, which these tests expect to equal the number of listed fonts
  // whose file is missing.
  int Run() {
    TStepContext context = Context();
    return RunFontStep(context);
  }
  std::string FontValue(const std::string& key, const std::string& name) {
    const auto opened = machine.registry.OpenForReading(os::kHkeyLocalMachine, key);
    os::TRegValue value;
    // An absent key and an absent value both give "<missing>", so a test cannot tell the two
    // apart.
    if (!opened || !opened->QueryValue(name, value)) return "<missing>";
    // Drops the last byte of the stored data, the terminator kept with the string, so the text
    // compares equal to a plain name.
    return std::string(value.data.begin(), value.data.end() - 1);
  }
};

TEST(FontRegistryData, NameAloneOnlyForFilesInTheFontsFolderItself) {
  struct Case { const char* file; const char* folder; const char* data; };
  // A file whose parent folder equals the fonts folder, ignoring case and a trailing backslash, is
  // recorded by name alone. A prefix match such as FontsOld, a subfolder, or an empty fonts folder
  // keeps the full path.
  const Case cases[] = {
      {"C:\\Windows\\Fonts\\sans.ttf", "C:\\Windows\\Fonts", "sans.ttf"},
      {"c:\\windows\\FONTS\\sans.ttf", "C:\\Windows\\Fonts", "sans.ttf"},
      {"C:\\Windows\\Fonts\\sans.ttf", "C:\\Windows\\Fonts\\", "sans.ttf"},
      {"C:\\Program Files\\Product\\sans.ttf", "C:\\Windows\\Fonts", "C:\\Program Files\\Product\\sans.ttf"},
      {"C:\\Windows\\FontsOld\\sans.ttf", "C:\\Windows\\Fonts", "C:\\Windows\\FontsOld\\sans.ttf"},
      {"C:\\Windows\\Fonts\\Sub\\sans.ttf", "C:\\Windows\\Fonts", "C:\\Windows\\Fonts\\Sub\\sans.ttf"},
      {"C:\\Windows\\Fonts\\sans.ttf", "", "C:\\Windows\\Fonts\\sans.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FontRegistryData(c.file, c.folder), c.data) << c.file << " in " << c.folder;
}

TEST(FontRegistryData, KeyFollowsTheWindowsFamily) {
  // Classes 0 to 3 select the 9x key, and classes 4 to 8 select the NT key.
  for (int versionClass : {0, 1, 2, 3}) EXPECT_EQ(FontsKey(versionClass), k9xFonts) << versionClass;
  for (int versionClass : {4, 5, 6, 7, 8}) EXPECT_EQ(FontsKey(versionClass), kNtFonts) << versionClass;
}

TEST_F(FontsTest, RecordsLoadsAndAnnouncesEachExistingFontAndStepsForMissingOnes) {
  WriteText("C:\\Windows\\Fonts\\sans.ttf", "font");
  WriteText("C:\\Program Files\\Product\\mono.ttf", "font");
  SetList(kSectionFonts, 31,
          {{"Sans (TrueType)", "@$&%15\\sans.ttf"},
           {"Gone (TrueType)", "@$&%04\\gone.ttf"},
           {"Mono @$&%00(TrueType)", "@$&%04\\mono.ttf"}});
  // One missing file makes the result 1, yet its entry still gets a status and a step, as the six
  // events show.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"status: msg58 sans.ttf", "step", "status: msg58 gone.ttf",
                                                       "step", "status: msg58 mono.ttf", "step"}));
  EXPECT_EQ(FontValue(kNtFonts, "Sans (TrueType)"), "sans.ttf");
  EXPECT_EQ(FontValue(kNtFonts, "Mono (TrueType)"), "C:\\Program Files\\Product\\mono.ttf");
  EXPECT_EQ(FontValue(kNtFonts, "Gone (TrueType)"), "<missing>");
  // Only the two existing files are loaded, in list order, and each load adds one font-change
  // notice.
  EXPECT_EQ(machine.changes.fonts,
            (std::vector<std::string>{"C:\\Windows\\Fonts\\sans.ttf", "C:\\Program Files\\Product\\mono.ttf"}));
  EXPECT_EQ(machine.changes.fontChanges, 2);
}

TEST_F(FontsTest, AnExistingRecordKeepsItsDataButTheFontIsStillLoaded) {
  // With this version the 9x key is used, and the value preset there is left as it was.
  machine.system.version = sim::kVersion98;
  machine.registry.SetString(os::kHkeyLocalMachine, k9xFonts, "Sans (TrueType)", "old.ttf");
  WriteText("C:\\Windows\\Fonts\\sans.ttf", "font");
  SetList(kSectionFonts, 31, {{"Sans (TrueType)", "@$&%15\\sans.ttf"}});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FontValue(k9xFonts, "Sans (TrueType)"), "old.ttf");
  EXPECT_EQ(FontValue(kNtFonts, "Sans (TrueType)"), "<missing>");
  // The font is still loaded and announced even though its registry record was not written.
  EXPECT_EQ(machine.changes.events, (std::vector<std::string>{"AddFontResource C:\\Windows\\Fonts\\sans.ttf", "WM_FONTCHANGE"}));
}

class ComponentsTest : public SystemTest {};

TEST_F(ComponentsTest, EveryOutcomeButSuccessCountsAsFailed) {
  struct Case {
    const char* file;
    bool exists;
    os::TComponentOutcome outcome;
    int failed;
  };
  const Case cases[] = {
      {"C:\\P\\good.dll", true, {os::TComponentResult::Registered, 0}, 0},
      {"C:\\P\\missing.dll", false, {}, 1},
      {"C:\\P\\noexport.dll", true, {os::TComponentResult::NoEntryPoint, 0}, 1},
      {"C:\\P\\refuses.dll", true, {os::TComponentResult::Refused, 0x80004005u}, 1},
      {"C:\\P\\crashes.dll", true, {os::TComponentResult::Crashed, 0xC0000005u}, 1},
  };
  for (const auto& c : cases) {
    if (c.exists) WriteText(c.file, "MZ");
    std::string upper = c.file;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    // Outcomes are keyed by the upper-cased path. The second field, zero here, is how many message
    // pumps the registration takes, as the slow-registration test shows.
    machine.changes.components[upper] = {c.outcome, 0};
    TStepContext context = Context();
    // Each call returns 1 for a failed component and 0 otherwise, and a missing file fails with
    // only a default outcome preset.
    EXPECT_EQ(RegisterComponent(context, c.file), c.failed) << c.file;
  }
}

TEST_F(ComponentsTest, ALongRegistrationKeepsTheMessagesFlowing) {
  WriteText("C:\\P\\slow.dll", "MZ");
  machine.changes.components["C:\\P\\SLOW.DLL"] = {{os::TComponentResult::Registered, 0}, 3};
  const int pumpsBefore = machine.process.pumps;
  TStepContext context = Context();
  EXPECT_EQ(RegisterComponent(context, "C:\\P\\slow.dll"), 0);
  // The three pumps set for this component all happen inside the call.
  EXPECT_EQ(machine.process.pumps - pumpsBefore, 3);
}

}  // namespace
}  // namespace orv::test
