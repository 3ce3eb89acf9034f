// Folder macros: the number table on the simulated machine, the expansion's
// edge cases, short forms, registry variables and the bound on passes.
#include <gtest/gtest.h>

#include "engine/macros.h"
#include "os/sim/sim.h"
#include "app/setup_state.h"

namespace orv {
namespace {

// Fixture state with a destination that ends in a backslash, a language name and three registry
// variables. The second variable holds the macro for number 04, so expanding it needs a second
// pass.
class MacrosTest : public ::testing::Test {
 protected:
  MacrosTest() {
    state.destinationFolder = "D:\\Apps\\Tool\\";
    state.startup.languageName = "English";
    state.registryVariables = {"C:\\Data\\", "@$&%04\\sub", "plain"};
  }

  // Each call reads the fixture's current state and machine, so a test can change either between
  // two calls and see the new result.
  std::string Expand(const std::string& text) { return ExpandMacros(state, text); }

  sim::TSimMachine machine;
  // Declared after machine, so machine is built first and machine.Os() exists when state is
  // constructed.
  TSetupState state{machine.Os()};
};

// Variables are numbered from 81, so 81, 82 and 83 are the three fixture variables and 84 is past
// them. Trailing backslashes are dropped from folder values, as in "D:\\Apps\\Tool\\" giving
// "D:\\Apps\\Tool". In "@$&%4\\bin" the backslash is taken as part of the code, so "bin" follows
// the folder directly. A code of -1 reads as 255, which stands for nothing here, so it vanishes.
TEST_F(MacrosTest, ExpandsEveryKindOfNumber) {
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"@$&%04\\app.exe", "D:\\Apps\\Tool\\app.exe"},  // the trailing backslash is dropped first
      {"@$&%01", "C:\\Program Files"},
      {"@$&%02|@$&%03", "C:\\Windows|C:\\Windows\\system32"},
      {"@$&%05", "C:\\Users\\user\\Temp"},
      {"@$&%05\\a;@$&%05\\b", "C:\\Users\\user\\Temp\\a;C:\\Users\\user\\Temp\\b"},
      {"@$&%06", "C:\\Users\\user\\Desktop"},
      {"@$&%08|@$&%09", "C:\\Users\\user\\Start Menu\\Programs|C:\\Users\\user\\Start Menu"},
      {"@$&%15", "C:\\Windows\\Fonts"},
      {"@$&%17", "C:"},
      {"@$&%17\\boot.ini", "C:\\boot.ini"},
      {"@$&%18\\disk2.pak", "C:\\Downloads\\disk2.pak"},
      {"@$&%20@@$&%22", "user@SIMPC"},
      {"@$&%21", "English"},
      {"@$&%26|@$&%27", "C:\\Users\\user\\AppData\\Roaming|C:\\ProgramData"},
      {"@$&%31", "C:\\ProgramData\\Start Menu\\Programs"},
      {"a@$&%19b@$&%23c@$&%00d@$&%36e@$&%40f", "abcdef"},  // numbers that stand for nothing
      {"@$&%81\\file", "C:\\Data\\file"},
      {"@$&%82", "D:\\Apps\\Tool\\sub"},  // a variable's own macro is expanded in a later pass
      {"[@$&%83][@$&%84][@$&%99]", "[plain][][]"},  // past the defined variables: empty
      {"@$&%4\\bin", "D:\\Apps\\Toolbin"},  // a one-digit code takes the backslash with it
      {"path@$&%", "path"},                 // a marker at the end reads as number 0
      {"x@$&%7", "x"},                      // one character left: number 7, no Quick Launch here
      {"@$&%-1x", "x"},                     // a signed code reads as its number modulo 256
      {"@$&%ab|", "|"},                     // no digits: number 0
      {"no macro here", "no macro here"},
      {"", ""},
  };
  // Streaming the text names the failing case in the report.
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

// The folder changes after entry 5 is replaced, so nothing is cached between expansions. Its
// trailing backslash is dropped, and once the entry is erased the macro expands to nothing.
TEST_F(MacrosTest, SpecialFoldersAreAskedAtEveryUse) {
  EXPECT_EQ(Expand("@$&%10"), "C:\\Users\\user\\Documents");
  machine.system.specialFolders[5] = "E:\\Docs\\";
  EXPECT_EQ(Expand("@$&%10"), "E:\\Docs");
  machine.system.specialFolders.erase(5);
  EXPECT_EQ(Expand("[@$&%10]"), "[]");
}

// Without entry 38 the value is built from the drive of the Windows folder: "E:\\WINNT" gives "E:"
// plus "\\Program Files".
TEST_F(MacrosTest, ProgramFilesFallsBackToTheWindowsDrive) {
  machine.system.specialFolders.erase(38);
  machine.files.windowsFolder = "E:\\WINNT";
  EXPECT_EQ(Expand("@$&%01"), "E:\\Program Files");
}

// Numbers 44 and 41 give the short forms of the destination and of Program Files. The first check
// expects nothing while the path is missing; after the folders and their short names exist, every
// component is shortened.
TEST_F(MacrosTest, ShortFormsExistOnlyForExistingPaths) {
  state.destinationFolder = "C:\\Program Files\\Long Product Name\\";
  EXPECT_EQ(Expand("[@$&%44]"), "[]") << "the installation folder does not exist yet";
  machine.files.CreateFolder("C:\\Program Files");
  machine.files.CreateFolder("C:\\Program Files\\Long Product Name");
  machine.system.AddShortName("C:\\Program Files", "PROGRA~1");
  machine.system.AddShortName("C:\\Program Files\\Long Product Name", "LONGPR~1");
  EXPECT_EQ(Expand("@$&%44\\app.exe"), "C:\\PROGRA~1\\LONGPR~1\\app.exe");
  EXPECT_EQ(Expand("@$&%41"), "C:\\PROGRA~1");
}

// First lookup: the value under MapGroups in the current user's registry. Second: the
// application-data folder. Either is used only if that folder exists, and a registered "C:\\QL\\"
// comes back without its backslash.
TEST_F(MacrosTest, QuickLaunchIsTheRegisteredFolderOrTheApplicationDataOneWhenItExists) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";
  const std::string fallback = "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
  EXPECT_EQ(Expand("[@$&%07]"), "[]") << "no folder exists";
  os::CreateFolders(machine.files, fallback);
  EXPECT_EQ(Expand("@$&%07"), fallback);

  machine.registry.SetString(os::kHkeyCurrentUser, key, "Quick Launch", "C:\\QL\\");
  EXPECT_EQ(Expand("[@$&%07]"), "[]") << "the registered folder does not exist";
  machine.files.CreateFolder("C:\\QL");
  EXPECT_EQ(Expand("@$&%07"), "C:\\QL");

  machine.registry.SetDword(os::kHkeyCurrentUser, key, "Quick Launch", 7);
  EXPECT_EQ(Expand("@$&%07"), fallback) << "a value that is not a string counts as missing";
}

// The first value yields itself plus one 'x' each pass, so the expected 256 x's show that
// expansion stops after 256 passes and leaves the macro unexpanded. The second value doubles its
// macros at each pass; the test only requires the result to stay under 4096 characters.
TEST_F(MacrosTest, AValueThatReproducesItsOwnMacroEnds) {
  state.registryVariables = {"x@$&%81"};
  const std::string expanded = Expand("@$&%81");
  EXPECT_EQ(expanded, std::string(256, 'x') + "@$&%81");

  state.registryVariables = {"@$&%81@$&%81"};
  EXPECT_LT(Expand("@$&%81").size(), 4096u) << "doubling values grow only with the passes";
}

// A backslash is appended unless the text already ends in one, so an empty folder becomes a lone
// backslash.
TEST(DestinationFolderValue, EndsInOneBackslash) {
  EXPECT_EQ(DestinationFolderValue("C:\\Apps"), "C:\\Apps\\");
  EXPECT_EQ(DestinationFolderValue("C:\\Apps\\"), "C:\\Apps\\");
  EXPECT_EQ(DestinationFolderValue(""), "\\");
}

// The destination "\\" loses its trailing backslash and expands to nothing, so only the text's own
// "\\a.txt" is left.
TEST_F(MacrosTest, AnEmptyDestinationExpandsToNothing) {
  state.destinationFolder = DestinationFolderValue("");
  EXPECT_EQ(Expand("@$&%04\\a.txt"), "\\a.txt");
}

}  // namespace
}  // namespace orv
