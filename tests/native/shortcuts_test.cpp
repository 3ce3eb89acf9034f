/*
 * Tests the shortcut step on the simulated machine. They cover how a location code, a name and the
 * user's check-box choices become a shortcut path, how a working folder is derived, and what
 * running the whole step saves, lists and counts. The fixture's Run builds a step context from the
 * shared SystemTest state and runs RunShortcutStep. Link looks up a saved link among the machine's
 * recorded changes. Each test sets its choices, list rows or failure flags before calling the
 * function under test.
 */
#include <gtest/gtest.h>

#include "engine/shortcuts.h"
#include "system_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kPrograms = "C:\\Users\\user\\Start Menu\\Programs";
constexpr const char* kDesktop = "C:\\Users\\user\\Desktop";
constexpr const char* kStartMenu = "C:\\Users\\user\\Start Menu";
constexpr const char* kQuickLaunch = "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";

class ShortcutsTest : public SystemTest {
 protected:
  // Returns the step's own result: 0 when every shortcut went through, 1 in the tests below where
  // a link could not be saved or made.
  int Run() {
    TStepContext context = Context();
    return RunShortcutStep(context);
  }
  // Linear search by exact path string. The pointer refers into machine.changes.links, so it stays
  // usable only while that vector is not changed.
  const sim::TSimLink* Link(const std::string& path) {
    for (const auto& link : machine.changes.links)
      if (link.path == path) return &link;
    return nullptr;
  }
};

TEST_F(ShortcutsTest, PathOfEveryLocationCodeAndCheckBoxState) {
  // Location code 3 resolves only when this folder exists; the NoQuickLaunchFolder test shows an
  // empty path without it.
  os::CreateFolders(machine.files, kQuickLaunch);
  // One row per call: the location code, a change to the default choices, the shortcut name and
  // the expected path, where "" means no shortcut.
  struct Case {
    int32_t code;
    std::function<void(TTestChoices&)> choose;
    const char* name;
    std::string path;
  };
  const auto none = [](TTestChoices&) {};
  const std::string p = kPrograms;
  // Code 0 goes under the Programs folder plus the chosen start-menu folder, 1 to the desktop, 2
  // to the start menu and 3 to quick launch. Code 4 takes the name as a full path and ignores
  // every box. An empty name, or a code outside 0 to 4 such as 5 or -1, yields "".
  const Case cases[] = {
      {0, none, "Tool.lnk", p + "\\Product\\Tool.lnk"},
      {0, [](TTestChoices& c) { c.startMenuFolder = ""; }, "Tool.lnk", p + "\\Tool.lnk"},
      {0, [](TTestChoices& c) { c.startMenuFolder = "Company\\Product"; }, "Tool.lnk", p + "\\Company\\Product\\Tool.lnk"},
      {0, [](TTestChoices& c) { c.startMenuFolder = "@$&%04"; }, "Tool.lnk", p + "\\@$&%04\\Tool.lnk"},
      {0, [](TTestChoices& c) { c.noShortcuts = true; }, "Tool.lnk", ""},
      {1, none, "Tool.lnk", std::string(kDesktop) + "\\Tool.lnk"},
      {1, [](TTestChoices& c) { c.desktop = false; }, "Tool.lnk", ""},
      {2, none, "Tool.lnk", std::string(kStartMenu) + "\\Tool.lnk"},
      {2, [](TTestChoices& c) { c.startMenu = false; }, "Tool.lnk", ""},
      {3, none, "Tool.lnk", std::string(kQuickLaunch) + "\\Tool.lnk"},
      {3, [](TTestChoices& c) { c.quickLaunch = false; }, "Tool.lnk", ""},
      {4, none, "C:\\Somewhere\\Tool.lnk", "C:\\Somewhere\\Tool.lnk"},
      {4, [](TTestChoices& c) { c.desktop = c.startMenu = c.quickLaunch = false; c.noShortcuts = true; },
       "C:\\Somewhere\\Tool.lnk", "C:\\Somewhere\\Tool.lnk"},
      {4, none, "", ""},
      {1, none, "", ""},
      {5, none, "Tool.lnk", ""},
      {-1, none, "Tool.lnk", ""},
  };
  for (const auto& c : cases) {
    // A fresh TTestChoices for each row, so one row's change cannot carry into the next.
    TTestChoices chosen;
    c.choose(chosen);
    EXPECT_EQ(ShortcutPath(state, chosen, c.code, c.name), c.path) << c.code << " " << c.name;
  }
}

TEST_F(ShortcutsTest, NoQuickLaunchFolderMeansNoQuickLaunchShortcut) {
  EXPECT_EQ(ShortcutPath(state, choices, 3, "Tool.lnk"), "");
}

TEST_F(ShortcutsTest, AnUnknownProgramsFolderLeavesStartMenuShortcutsOut) {
  // With special folder 2 removed, a code-0 shortcut has no base to build on and gets no path.
  machine.system.specialFolders.erase(2);
  EXPECT_EQ(ShortcutPath(state, choices, 0, "Tool.lnk"), "");
}

// An explicit folder wins with one trailing backslash removed. Otherwise the target's folder is
// used, and a bare file name with no folder gives "".
TEST_F(ShortcutsTest, WorkingFolderIsTheTargetsFolderWithoutTrailingBackslash) {
  EXPECT_EQ(ShortcutWorkingFolder("", "C:\\Program Files\\Product\\app.exe"), "C:\\Program Files\\Product");
  EXPECT_EQ(ShortcutWorkingFolder("D:\\Work\\", "C:\\Product\\app.exe"), "D:\\Work");
  EXPECT_EQ(ShortcutWorkingFolder("D:\\Work", "C:\\Product\\app.exe"), "D:\\Work");
  EXPECT_EQ(ShortcutWorkingFolder("", "app.exe"), "");
}

TEST_F(ShortcutsTest, StepSavesLinksWithTheirFieldsListsThemAndStepsForEveryEntry) {
  choices.startMenuFolder = "Example\\Product";
  // Fields per row: location code, name, target, arguments, description, icon file, icon index,
  // working folder. The code-3 row has no quick-launch folder in this test, so it is skipped yet
  // still counted.
  SetList(kSectionShortcuts, 54,
          {{"0", "Product.lnk", "@$&%04\\app.exe", "/open \"x\"", "Starts it", "@$&%04\\app.ico", "2", ""},
           {"1", "Product.lnk", "@$&%04\\app.exe", "", "", "", "3", "@$&%05\\"},
           {"3", "Product.lnk", "@$&%04\\app.exe", "", "", "", "0", ""},
           {"4", "@$&%04\\Links\\Readme.lnk", "@$&%04\\readme.txt", "", "", "", "0", ""}});
  EXPECT_EQ(Run(), 0);
  // Four rows give four steps although only three links are saved.
  EXPECT_EQ(progress.steps, 4);

  const std::string menuLink = std::string(kPrograms) + "\\Example\\Product\\Product.lnk";
  const auto* menu = Link(menuLink);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->link.target, "C:\\Program Files\\Product\\app.exe");
  EXPECT_EQ(menu->link.arguments, "/open \"x\"");
  EXPECT_EQ(menu->link.description, "Starts it");
  EXPECT_EQ(menu->link.workingFolder, "C:\\Program Files\\Product");
  EXPECT_EQ(menu->link.iconFile, "C:\\Program Files\\Product\\app.ico");
  EXPECT_EQ(menu->link.iconIndex, 2);

  const auto* desktop = Link(std::string(kDesktop) + "\\Product.lnk");
  ASSERT_NE(desktop, nullptr);
  // The eighth field's trailing backslash is dropped, as ShortcutWorkingFolder does.
  EXPECT_EQ(desktop->link.workingFolder, "C:\\Users\\user\\Temp");
  EXPECT_EQ(desktop->link.iconFile, "");
  // The row's icon index is 3, but with no icon file the saved index is 0.
  EXPECT_EQ(desktop->link.iconIndex, 0);

  EXPECT_TRUE(machine.files.FileExists("C:\\Program Files\\Product\\Links\\Readme.lnk"));
  // Listed in row order, with the skipped quick-launch row absent.
  EXPECT_EQ(installed.Paths(), (std::vector<std::string>{menuLink, std::string(kDesktop) + "\\Product.lnk",
                                                         "C:\\Program Files\\Product\\Links\\Readme.lnk"}));
  // Every COM initialisation the step made was matched by an uninitialisation.
  EXPECT_EQ(machine.changes.comDepth, 0);
}

TEST_F(ShortcutsTest, AShortcutThatCannotBeSavedIsStillListedAndCounted) {
  const std::string path = std::string(kDesktop) + "\\Product.lnk";
  // The failing set holds the path in upper case, while the expected paths below keep their mixed
  // case.
  machine.changes.failingLinks.insert("C:\\USERS\\USER\\DESKTOP\\PRODUCT.LNK");
  SetList(kSectionShortcuts, 54, {{"1", "Product.lnk", "C:\\app.exe", "", "", "", "0", ""}});
  // The step reports 1, but the path still enters the installed list, so it is removed later like
  // any other.
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(machine.files.FileExists(path));
  EXPECT_EQ(installed.Paths(), std::vector<std::string>{path});
}

TEST_F(ShortcutsTest, WithoutTheLinkObjectNothingIsListed) {
  // The link object cannot be created at all, so nothing is listed, yet the row still counts as
  // one step.
  machine.changes.linkObjectMissing = true;
  SetList(kSectionShortcuts, 54, {{"1", "Product.lnk", "C:\\app.exe", "", "", "", "0", ""}});
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(installed.Paths().empty());
  EXPECT_EQ(progress.steps, 1);
}

TEST_F(ShortcutsTest, NoShortcutsStillStepsAndBalancesCom) {
  choices.noShortcuts = true;
  SetList(kSectionShortcuts, 54, {{"0", "Product.lnk", "C:\\app.exe", "", "", "", "0", ""}});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(progress.steps, 1);
  EXPECT_TRUE(machine.changes.links.empty());

  // An empty list still makes exactly one CoInitialize/CoUninitialize pair. The events are cleared
  // first so only this run's calls are compared.
  SetList(kSectionShortcuts, 54, {});
  machine.changes.events.clear();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(machine.changes.events, (std::vector<std::string>{"CoInitialize", "CoUninitialize"}));
}

TEST_F(ShortcutsTest, InitialChoicesCheckEveryShortcutBoxAndFollowTheStartMenuSettings) {
  // Setting is called after construction and the results change, so StartMenuFolder reads the
  // settings when it is called.
  const TInitialChoices initial(state.record.settings);
  EXPECT_TRUE(initial.DesktopShortcut() && initial.StartMenuShortcut() && initial.QuickLaunchShortcut());
  EXPECT_FALSE(initial.NoShortcuts());
  Setting(106, "Example @$&%04");
  // Setting 86 decides the result: with "1" the folder is setting 106's text, and with "0" it is
  // empty.
  Setting(86, "1");
  EXPECT_EQ(initial.StartMenuFolder(), "Example @$&%04");
  Setting(86, "0");
  EXPECT_EQ(initial.StartMenuFolder(), "");
}

}  // namespace
}  // namespace orv::test
