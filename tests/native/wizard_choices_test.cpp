// The user's choices on the wizard's pages: the destination with the folder
// dialog and the free-space check, the start-menu folder with its list and
// the no-shortcuts box, and the ready page's summary of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "wizard/folder_selection.h"
#include "engine/free_space.h"
#include "wizard/ready_summary.h"
#include "wizard_fixture.h"

namespace orv {
namespace {

using S = TSlot;

// DestinationAfterBrowse keeps the chosen text when it already starts with the default folder,
// compared without regard to letter case and as a plain text prefix. Otherwise it appends the
// added name with one backslash. A trailing backslash is dropped unless the path is a bare root.
// For example, "D:\\" plus "Example" gives "D:\\Example", "E:\\" with an empty name stays "E:\\",
// and "D:\\Tools\\" with an empty name becomes "D:\\Tools".
TEST(BrowseRuleTest, TheChosenFolderBecomesTheDestination) {
  struct TCase {
    const char* chosen;
    const char* defaultFolder;
    const char* added;
    const char* text;
  };
  const TCase cases[] = {
      {"D:\\Tools", "C:\\Program Files\\Example", "Example", "D:\\Tools\\Example"},
      {"C:\\Program Files\\Example\\Sub", "C:\\Program Files\\Example", "Example", "C:\\Program Files\\Example\\Sub"},
      {"c:\\PROGRAM files\\example\\Sub", "C:\\Program Files\\Example", "Example", "c:\\PROGRAM files\\example\\Sub"},
      {"E:\\", "C:\\Program Files\\Example", "", "E:\\"},
      {"D:\\", "C:\\Program Files\\Example", "Example", "D:\\Example"},
      {"C:\\Apps\\Example2", "C:\\Apps\\Example", "Example", "C:\\Apps\\Example2"},  // a plain prefix test
      {"D:\\Tools\\", "C:\\Apps\\Example", "", "D:\\Tools"},
      {"C:\\Apps", "C:\\Apps\\Example", "Example", "C:\\Apps\\Example"},
  };
  // The chosen path is streamed into any failure so that the failing row can be told apart.
  for (const auto& c : cases)
    EXPECT_EQ(DestinationAfterBrowse(c.chosen, c.defaultFolder, c.added), c.text) << c.chosen;
}

// The new folder is joined under the picked one with a single backslash, and an empty pick leaves
// the new folder's name alone with no leading separator.
TEST(StartMenuPickTest, ThePickedFolderHoldsTheNewOne) {
  EXPECT_EQ(StartMenuAfterPick("Accessories", "Example 1.0"), "Accessories\\Example 1.0");
  EXPECT_EQ(StartMenuAfterPick("", "Example 1.0"), "Example 1.0");
}

// Every message slot gets its own number in angle brackets, so message 43 reads "<43>". Each
// expected summary below therefore shows which message number produced each piece of its text.
TMessages NumberedMessages() {
  TEntryList list(1, kMessagesPerLanguage);
  for (int m = 1; m <= kMessagesPerLanguage; ++m) list.Texts().push_back("<" + std::to_string(m) + ">");
  TMessages messages;
  messages.Install(list, 0);
  return messages;
}

// A summary starts with message 43 and the destination, each value indented four spaces. The
// start-menu section follows only when startMenu is set and noShortcuts is not. The shortcut
// section follows only when options is set and at least one box has both flags true. Sections are
// separated by a blank line (two CRLFs). The first two box entries end in CRLF and the third does
// not.
TEST(ReadySummaryTest, TheSummaryListsWhatWillBeDone) {
  const TMessages messages = NumberedMessages();
  // A box is listed only when both of its flags are true, so neither of the last two states adds a
  // line.
  const TSummaryBox on{true, true}, hidden{true, false}, unchecked{false, true};
  struct TCase {
    const char* what;
    TSummaryChoices choices;
    std::string summary;
  };
  // The destination "C:\\App" and the group "Group" are fixed, so each case varies only the three
  // flags and the three boxes.
  const auto choices = [](bool startMenu, bool noShortcuts, bool options, TSummaryBox d, TSummaryBox s,
                          TSummaryBox q) {
    return TSummaryChoices{"C:\\App", startMenu, noShortcuts, "Group", options, d, s, q};
  };
  const TCase cases[] = {
      {"the destination alone", choices(false, false, false, on, on, on), "<43>    C:\\App"},
      {"the start-menu folder", choices(true, false, false, on, on, on),
       "<43>    C:\\App\r\n\r\n<44>    Group"},
      {"no shortcuts checked", choices(true, true, false, on, on, on), "<43>    C:\\App"},
      {"every shortcut box", choices(false, false, true, on, on, on),
       "<43>    C:\\App\r\n\r\n<45>    <31>\r\n    <32>\r\n    <33>"},
      {"the desktop box alone keeps its line end", choices(false, false, true, on, unchecked, hidden),
       "<43>    C:\\App\r\n\r\n<45>    <31>\r\n"},
      {"boxes hidden but checked", choices(false, false, true, hidden, hidden, hidden), "<43>    C:\\App"},
      {"boxes offered but the options off", choices(false, false, false, on, on, on), "<43>    C:\\App"},
      {"everything", choices(true, false, true, unchecked, on, on),
       "<43>    C:\\App\r\n\r\n<44>    Group\r\n\r\n<45>    <32>\r\n    <33>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadySummary(messages, c.choices), c.summary) << c.what;
}

// A drive path keeps its first three characters as the root, and its name is the upper-case
// letter. A share's root always ends in exactly one backslash, even when the input has none, and
// its name is that root without the backslash. "App" has no drive or share, so it falls back to
// the drive of its first letter, "A:\\".
TEST(VolumeTest, DrivesAndShares) {
  struct TCase {
    const char* destination;
    const char* root;
    const char* name;
  };
  const TCase cases[] = {
      {"c:\\Program Files\\App", "c:\\", "C"},
      {"\\\\server\\share\\App\\Sub", "\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share\\", "\\\\server\\share"},
      {"App", "A:\\", "A"},
  };
  for (const auto& c : cases) {
    const TVolume volume = VolumeOf(c.destination);
    EXPECT_EQ(volume.root, c.root) << c.destination;
    EXPECT_EQ(volume.name, c.name) << c.destination;
  }
}

class WizardChoicesTest : public test::WizardTest {
 protected:
  // The share and two folders below it are created on the host directory behind the simulated
  // path, so share paths exist when the tests look for folders and ask for free space.
  void MakeShare() {
    std::filesystem::create_directories(machine.files.HostPath("\\\\server\\share\\Existing\\Deeper"));
  }
};

// The lookup climbs from the destination to the deepest folder that exists. A missing drive or an
// unknown share yields an empty string. A share root comes back with its trailing backslash.
TEST_F(WizardChoicesTest, TheNearestExistingFolderIsAsked) {
  Prepare();
  MakeShare();
  CreateFolders("C:\\Mount\\Data");
  os::TFileSystem& files = machine.files;
  struct TCase {
    const char* destination;
    const char* nearest;
  };
  const TCase cases[] = {
      {"C:\\Mount\\Data\\New\\App", "C:\\Mount\\Data"},
      {"C:\\Mount\\Data", "C:\\Mount\\Data"},
      {"C:\\Nothing\\Here\\", "C:\\"},
      {"C:\\", "C:\\"},
      {"Q:\\App", ""},
      {"\\\\server\\share\\Existing\\Deeper\\App", "\\\\server\\share\\Existing\\Deeper"},
      {"\\\\server\\share\\App", "\\\\server\\share\\"},
      {"\\\\server\\other\\App", ""},
      {"Cabc", "C:\\"},  // neither a drive path nor a share: its first letter's drive
  };
  for (const auto& c : cases) EXPECT_EQ(NearestExistingFolder(files, c.destination), c.nearest) << c.destination;
  // A destination is usable only when some existing folder can be found for it. The bare "C:" is
  // refused even though drive C exists.
  EXPECT_TRUE(DestinationUsable(files, "C:\\Program Files\\New"));
  EXPECT_TRUE(DestinationUsable(files, "\\\\server\\share\\App"));
  EXPECT_FALSE(DestinationUsable(files, "\\\\server\\other\\App"));
  EXPECT_FALSE(DestinationUsable(files, "C:"));
  EXPECT_FALSE(DestinationUsable(files, "Q:\\App"));
}

// A need of zero passes even when the volume cannot be asked. Any positive need fails there, so a
// missing drive never passes a real requirement.
TEST_F(WizardChoicesTest, ANeedOfNothingPassesWhereNothingCanBeAsked) {
  Prepare();
  const TSpaceCheck check = CheckFreeSpace(machine.files, "Q:\\App", 0);
  EXPECT_TRUE(check.enough);
  EXPECT_FALSE(CheckFreeSpace(machine.files, "Q:\\App", 1).enough) << "an unaskable drive has no room";
}

TEST_F(WizardChoicesTest, TooLittleSpaceShowsTheMessageAndStays) {
  Set(setting::DestinationPage, "1");
  Set(setting::RequiredSpace, "1000");
  // Free space is keyed by the volume root, and here it is one byte short of the 1000 required.
  machine.files.volumeFreeSpace["C:\\"] = 999;
  CreateFolders("C:\\Program Files");
  Start();
  ASSERT_TRUE(ClickNext());
  EXPECT_EQ(Page(), kDestinationPage);
  ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
  const auto& box = machine.process.messageBoxes[0];
  EXPECT_EQ(box.text, M(8) + "C" + M(48));
  EXPECT_EQ(box.caption, M(42));
  EXPECT_EQ(box.flags, os::kMbIconError);
  EXPECT_EQ(box.owner, Form().Handle());
  // The destination under "C:\\Program Files" does not exist yet, so the query goes to the nearest
  // existing folder rather than to the destination itself.
  EXPECT_EQ(machine.files.freeSpaceQueries.back(), "C:\\Program Files") << "the nearest existing folder";
  // Free space equal to the need, 1000 against 1000, is accepted, so the check compares with
  // greater-or-equal.
  machine.files.volumeFreeSpace["C:\\"] = 1000;
  ASSERT_TRUE(ClickNext());
  EXPECT_EQ(host.endStepCode, kExitFinished) << "enough now: installed";
}

TEST_F(WizardChoicesTest, AShareIsAskedItselfAndNamedInTheMessage) {
  Set(setting::DestinationPage, "1");
  Set(setting::RequiredSpace, "1000");
  Set(setting::DefaultFolder, "\\\\server\\share\\Product");
  Prepare();
  MakeShare();
  // The key is upper-case while the recorded query keeps the destination's case, yet the 10 bytes
  // found here make the check fail. The two were therefore matched across letter case.
  machine.files.volumeFreeSpace["\\\\SERVER\\SHARE\\"] = 10;
  // The wizard is built here without Start. Start would call Prepare a second time after MakeShare
  // and would also clear destinationFolder.
  wizard = std::make_unique<TWizard>(*state, machine.ui, host);
  wizard->BuildPageList();
  EXPECT_TRUE(NextEnabled()) << "the share exists";
  ASSERT_TRUE(ClickNext());
  ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
  EXPECT_EQ(machine.process.messageBoxes[0].text, M(8) + "\\\\server\\share" + M(48));
  EXPECT_EQ(machine.files.freeSpaceQueries.back(), "\\\\server\\share\\");
  // 2 to the power 33 is 8589934592 bytes, far above the 1000 required.
  machine.files.volumeFreeSpace["\\\\SERVER\\SHARE\\"] = int64_t{1} << 33;
  ASSERT_TRUE(ClickNext());
  EXPECT_EQ(host.endStepCode, kExitFinished);
  EXPECT_EQ(machine.files.ReadFile("\\\\server\\share\\Product\\a.txt"), test::Bytes("alpha"));
}

// The value behind folder macro 04 follows the destination edit, whichever
// page is showing and however the text changed.
TEST_F(WizardChoicesTest, TheDestinationValueFollowsTheEdit) {
  EveryPageOn();
  Set(setting::BrowseFolderName, "Product");
  Start();
  // The value keeps a trailing backslash that the edit text does not show.
  EXPECT_EQ(state->destinationFolder, "C:\\Program Files\\Maker\\Product\\");
  // The password page lies between the two pages, so the right password is typed to get past it.
  NextUntil(kPasswordPage);
  Type(S::PasswordEdit, "abc");
  NextUntil(kDestinationPage);
  // An empty edit still gives the value its trailing backslash, leaving "\\" on its own, and Next
  // turns off.
  Type(S::DestinationEdit, "");
  EXPECT_EQ(state->destinationFolder, "\\");
  EXPECT_FALSE(NextEnabled());
  Type(S::DestinationEdit, "C:\\Tools\\");
  EXPECT_EQ(state->destinationFolder, "C:\\Tools\\");
  // Only one answer is queued, so the second browse below gets none and counts as cancelled.
  machine.system.browseAnswers = {"D:\\Apps"};
  ui::headless::Click(C(S::BrowseButton));
  ASSERT_EQ(machine.system.browseCalls.size(), 1u);
  EXPECT_EQ(machine.system.browseCalls[0].prompt, M(49));
  EXPECT_EQ(machine.system.browseCalls[0].folder, "C:\\Tools\\") << "the dialog opens on the current folder";
  EXPECT_EQ(machine.system.browseCalls[0].owner, Form().Handle());
  // "D:\\Apps" does not begin with the default folder, so the browse folder name is appended, as
  // in the browse rule table.
  EXPECT_EQ(Caption(S::DestinationEdit), "D:\\Apps\\Product");
  EXPECT_EQ(state->destinationFolder, "D:\\Apps\\Product\\");
  ui::headless::Click(C(S::BrowseButton));  // cancelled: nothing changes
  EXPECT_EQ(Caption(S::DestinationEdit), "D:\\Apps\\Product");
}

TEST_F(WizardChoicesTest, AFixedDestinationCannotBeChanged) {
  Set(setting::DestinationPage, "1");
  Set(setting::DestinationFixed, "1");
  Start();
  // With the destination fixed, both typing and clicking report that they did not reach the
  // control.
  EXPECT_FALSE(Type(S::DestinationEdit, "D:\\Else"));
  EXPECT_FALSE(ui::headless::Click(C(S::BrowseButton)));
}

TEST_F(WizardChoicesTest, TheStartMenuListOffersTheExistingFoldersAndPicksInsideThem) {
  EveryPageOn();
  // An empty digest removes the password page, so Next reaches the start-menu page without typing
  // a password.
  Set(setting::PasswordDigest, "");
  Set(setting::StartMenuFolder, "@$&%21 Tools");
  const std::string programs = "C:\\Users\\user\\Start Menu\\Programs\\";
  CreateFolders(programs + "Accessories");
  CreateFolders(programs + "Games");
  // A file among the folders checks that only folders are listed.
  machine.files.WriteFile(programs + "Shortcut.lnk", test::Bytes("link"));
  Start();
  EXPECT_EQ(Caption(S::StartMenuEdit), "@$&%21 Tools") << "as stored at first";
  NextUntil(kStartMenuPage);
  auto& list = W().List(S::StartMenuList);
  std::vector<std::string> items = list.Items();
  // The list's order is not relied on, so the items are sorted before comparing.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"Accessories", "Games"}));
  ui::headless::Click(list);
  // Clicking with nothing picked replaces the stored text with the default in its expanded form.
  EXPECT_EQ(Caption(S::StartMenuEdit), "English Tools") << "nothing picked: the default, expanded";
  // The index of "Accessories" is looked up because the list's order is not fixed.
  const int accessories = list.Items()[0] == "Accessories" ? 0 : 1;
  ASSERT_TRUE(ui::headless::Pick(list, accessories));
  // The key-up handler is fired by hand after Pick, and the edit then nests the default inside the
  // picked folder.
  list.onKeyUp();
  EXPECT_EQ(Caption(S::StartMenuEdit), "Accessories\\English Tools");
  EXPECT_EQ(wizard->UserChoices().StartMenuFolder(), "Accessories\\English Tools");
}

TEST_F(WizardChoicesTest, NoShortcutsTurnsTheStartMenuControlsOff) {
  EveryPageOn();
  Set(setting::PasswordDigest, "");
  Start();
  NextUntil(kStartMenuPage);
  // The check box toggles the state on each click. This first click sets NoShortcuts and disables
  // the start-menu controls.
  ui::headless::Click(C(S::NoShortcutsCheck));
  EXPECT_TRUE(wizard->UserChoices().NoShortcuts());
  for (TSlot slot : {S::StartMenuLabel, S::StartMenuEdit, S::StartMenuList})
    EXPECT_FALSE(C(slot).Enabled()) << TWizardWindow::NameOf(slot);
  EXPECT_EQ(C(S::StartMenuEdit).Color(), ui::kColorButtonFace);
  EXPECT_EQ(W().List(S::StartMenuList).TextColor(), 0x808080u);
  // The second click undoes the first, restoring each control along with the window colour and
  // black list text.
  ui::headless::Click(C(S::NoShortcutsCheck));
  for (TSlot slot : {S::StartMenuLabel, S::StartMenuEdit, S::StartMenuList}) EXPECT_TRUE(C(slot).Enabled());
  EXPECT_EQ(C(S::StartMenuEdit).Color(), ui::kColorWindow);
  EXPECT_EQ(W().List(S::StartMenuList).TextColor(), ui::kColorBlack);
}

TEST_F(WizardChoicesTest, AFixedStartMenuFolderStaysOff) {
  EveryPageOn();
  Set(setting::PasswordDigest, "");
  // A fixed folder also disables the no-shortcuts box itself, and the edit keeps the fixture's
  // "Product".
  Set(setting::StartMenuFixed, "1");
  Start();
  NextUntil(kStartMenuPage);
  for (TSlot slot : {S::StartMenuLabel, S::StartMenuEdit, S::StartMenuList, S::NoShortcutsCheck})
    EXPECT_FALSE(C(slot).Enabled()) << TWizardWindow::NameOf(slot);
  EXPECT_EQ(W().List(S::StartMenuList).TextColor(), 0x808080u);
  EXPECT_EQ(Caption(S::StartMenuEdit), "Product");
}

// The ready page reads the boxes as BuildPageList made them, also when their
// page is not in the list.
TEST_F(WizardChoicesTest, TheReadyPageSummarisesTheControls) {
  Set(setting::ReadyPage, "1");
  Set(setting::StartMenuShortcuts, "1");
  Set(setting::ShortcutOptions, "1");
  // With the quick-launch box not offered, only messages 31 and 32 are listed. The summary ends in
  // the CRLF that the second entry carries.
  Set(setting::OfferQuickLaunchShortcut, "0");
  Start();
  ASSERT_EQ(Page(), kReadyPage);
  // On the ready page Next shows message 26 instead of 23.
  EXPECT_EQ(Caption(S::NextButton), M(26));
  EXPECT_TRUE(W().RichEdit(S::SummaryBox).PlainText());
  EXPECT_EQ(Caption(S::SummaryBox), M(43) + "    C:\\Program Files\\Maker\\Product\r\n\r\n" + M(44) +
                                        "    Product\r\n\r\n" + M(45) + "    " + M(31) + "\r\n    " + M(32) + "\r\n");
}

}  // namespace
}  // namespace orv
