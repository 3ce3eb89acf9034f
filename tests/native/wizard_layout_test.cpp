// The wizard window as built for a package with every page on: every
// control's place, size, visibility and caption, the building order that
// gives Tab its order, and the captions' ampersand rules.
#include <gtest/gtest.h>

#include "wizard_fixture.h"

namespace orv {
namespace {

using S = TSlot;

// One expected control: its slot, its bounds as left, top, width and height, whether it is
// visible, and its text. The rows of kExpected are in building order, which
// ControlsAreBuiltInTheTablesOrder checks against the control tree.
struct TRow {
  TSlot slot;
  ui::TRect bounds;
  bool visible;
  std::string caption;
};

// Captions taken from the package's messages are expected as "Message " plus the number: M(24)
// gives "Message 24", the Back button's caption.
std::string M(int m) { return "Message " + std::to_string(m); }

// After BuildPageList, with the welcome page showing. Sizes the headless GUI
// cannot measure (labels and check boxes sized to their text) keep the
// size a control starts with.
const TRow kExpected[] = {
    {S::BrandingLabel, {12, 307, 0, 0}, false, "Maker Co."},
    {S::BackButton, {249, 327, 75, 23}, false, M(24)},
    {S::NextButton, {324, 327, 75, 23}, true, M(23)},
    {S::CancelButton, {410, 327, 75, 23}, true, M(25)},
    {S::HeaderPanel, {0, 0, 497, 60}, false, ""},
    {S::HeaderTitle, {171, 8, 302, 14}, true, ""},
    {S::HeaderSubtitle, {178, 26, 297, 26}, true, ""},
    {S::HeaderImage, {0, 0, 497, 58}, true, ""},
    {S::HeaderBottomLine, {0, 59, 497, 1}, true, ""},
    {S::HeaderShadowLine, {0, 58, 497, 1}, true, ""},
    {S::SeparatorLine, {12, 314, 469, 2}, false, ""},
    {S::WelcomeFinishPanel, {0, 0, 497, 316}, true, ""},
    {S::LargeTitle, {176, 16, 300, 56}, true, M(1)},
    {S::LargeText, {176, 80, 300, 210}, true, M(2)},
    {S::LaunchCheck, {176, 152, 97, 17}, false, M(20)},
    {S::ReadmeCheck, {176, 176, 97, 17}, false, M(21)},
    {S::WebSiteCheck, {176, 198, 97, 17}, false, M(84)},
    {S::SideImage, {0, 0, 164, 314}, true, ""},
    {S::WelcomeFinishBottomLine, {0, 314, 497, 1}, true, ""},
    {S::RestartNowRadio, {176, 152, 97, 17}, false, ""},
    {S::RestartLaterRadio, {176, 176, 97, 17}, false, ""},
    {S::LicencePanel, {0, 60, 495, 245}, false, ""},
    {S::LicenceLabel, {22, 12, 452, 41}, true, M(18)},
    {S::LicenceText, {22, 56, 452, 178}, true, "{\\rtf1 Licence}"},
    {S::InformationPanel, {0, 60, 495, 245}, false, ""},
    {S::InformationLabel, {22, 12, 452, 41}, true, M(82)},
    {S::InformationText, {22, 56, 452, 178}, true, "{\\rtf1 Information}"},
    {S::DestinationPanel, {0, 60, 495, 245}, false, ""},
    {S::DestinationLabel, {112, 16, 360, 81}, true, M(3)},
    {S::DestinationIcon, {32, 32, 48, 48}, true, ""},
    {S::DestinationGroup, {22, 128, 452, 59}, true, M(29)},
    {S::DestinationEdit, {16, 22, 329, 21}, true, "C:\\Program Files\\Maker\\Product"},
    {S::BrowseButton, {360, 21, 75, 23}, true, M(27)},
    {S::StartMenuPanel, {0, 60, 495, 245}, false, ""},
    {S::StartMenuLabel, {22, 12, 452, 35}, true, M(19)},
    {S::StartMenuEdit, {22, 56, 452, 21}, true, "Product"},
    {S::StartMenuList, {22, 80, 452, 138}, true, ""},
    {S::NoShortcutsCheck, {22, 224, 97, 17}, true, M(28)},
    {S::ShortcutsPanel, {0, 60, 495, 245}, false, ""},
    {S::ShortcutsLabel, {112, 16, 360, 72}, true, M(50)},
    {S::DesktopCheck, {22, 128, 97, 17}, true, M(31)},
    {S::StartMenuShortcutCheck, {22, 152, 97, 17}, true, M(32)},
    {S::QuickLaunchCheck, {22, 176, 97, 17}, true, M(33)},
    {S::ShortcutsIcon, {32, 32, 48, 48}, true, ""},
    {S::ReadyPanel, {0, 60, 495, 245}, false, ""},
    {S::ReadyLabel, {22, 12, 452, 41}, true, M(4)},
    {S::SummaryBox, {22, 56, 452, 178}, true, ""},
    {S::InstallingPanel, {0, 60, 495, 245}, false, ""},
    {S::InstallingLabel, {22, 16, 452, 57}, true, ""},
    {S::StatusLabel, {22, 186, 452, 14}, true, ""},
    {S::ProgressBar, {22, 208, 452, 18}, true, ""},
    {S::PasswordPanel, {0, 60, 495, 245}, false, ""},
    {S::PasswordLabel, {112, 16, 360, 72}, true, M(55)},
    {S::PasswordIcon, {32, 32, 48, 48}, true, ""},
    {S::PasswordGroup, {22, 128, 452, 59}, true, M(56)},
    {S::PasswordEdit, {16, 22, 420, 21}, true, ""},
};

// Adds nothing of its own. EveryPageOn, Set, Start, C, W, Form and the package and machine all
// come from test::WizardTest.
class WizardLayoutTest : public test::WizardTest {};

TEST_F(WizardLayoutTest, EveryControlHasItsPlaceSizeVisibilityAndCaption) {
  // Every page must be on before Start, or some slots are never built.
  // APackageWithoutPasswordHasNoPasswordEdit shows this for the password edit.
  EveryPageOn();
  Start();
  // The table needs exactly as many rows as there are slots, so a slot added without a row fails
  // here instead of going unchecked.
  ASSERT_EQ(std::size(kExpected), static_cast<size_t>(kSlotCount));
  for (const TRow& row : kExpected) {
    // The trace puts the slot's name on every failure in this iteration, since the three checks
    // below do not name it themselves.
    SCOPED_TRACE(TWizardWindow::NameOf(row.slot));
    const ui::TControl& control = C(row.slot);
    // Bounds are relative to the parent. The password edit's {16, 22} lies inside the password
    // group, not at the window's corner. Pages sit at {0, 60}, under the 60-pixel header.
    EXPECT_EQ(control.Bounds(), row.bounds);
    EXPECT_EQ(control.Visible(), row.visible);
    EXPECT_EQ(control.Text(), row.caption);
  }
  EXPECT_EQ(Form().Bounds().width, 495);
  EXPECT_EQ(Form().Bounds().height, 359);
  EXPECT_EQ(Form().Text(), "Product Setup");
  EXPECT_TRUE(Form().Visible());
  EXPECT_EQ(Form().Style(), ui::TForm::Window);
  // The application window is the owner, so the wizard gets no taskbar button of its own.
  EXPECT_EQ(Form().Owner(), machine.process.ApplicationWindow()) << "no taskbar button of its own";
}

// Tab follows the building order: depth first, each panel's children right
// after it, the password edit last inside its group box.
TEST_F(WizardLayoutTest, ControlsAreBuiltInTheTablesOrder) {
  EveryPageOn();
  Start();
  std::vector<std::string> built;
  // Pre-order walk: each child's name is pushed before its own children. This gives the
  // depth-first order that the table's rows follow.
  std::function<void(const ui::TControl&)> walk = [&](const ui::TControl& control) {
    for (const auto& child : control.Children()) {
      built.push_back(child->Name());
      walk(*child);
    }
  };
  walk(Form());
  std::vector<std::string> expected;
  for (const TRow& row : kExpected) expected.push_back(TWizardWindow::NameOf(row.slot));
  EXPECT_EQ(built, expected);
}

TEST_F(WizardLayoutTest, FontsColoursAndKindsOfTheControls) {
  EveryPageOn();
  Start();
  // The three values are the face, the height and the style bits. The status label below shares
  // this font exactly.
  EXPECT_EQ(Form().Font(), (ui::TFont{"Tahoma", -11, 0}));
  EXPECT_EQ(C(S::LargeTitle).Font(), (ui::TFont{"Verdana", 19, ui::kFontBold}));
  EXPECT_EQ(C(S::HeaderTitle).Font(), (ui::TFont{"Tahoma", -11, ui::kFontBold}));
  EXPECT_EQ(C(S::StatusLabel).Font(), Form().Font());
  EXPECT_EQ(C(S::HeaderPanel).Color(), ui::kColorWhite);
  EXPECT_EQ(C(S::HeaderShadowLine).Color(), ui::kColorAppWorkspace);
  EXPECT_EQ(C(S::SummaryBox).Color(), ui::kColorButtonFace);
  EXPECT_EQ(C(S::LicenceText).Color(), ui::kColorWindow);
  // These labels lie over painted areas: the header and the welcome and finish panel.
  for (TSlot transparent : {S::BrandingLabel, S::HeaderTitle, S::HeaderSubtitle, S::LargeTitle, S::LargeText})
    EXPECT_TRUE(C(transparent).Transparent()) << TWizardWindow::NameOf(transparent);
  // The branding text is shown disabled, which is what makes it grey.
  EXPECT_FALSE(C(S::BrandingLabel).Enabled()) << "grey text";
  EXPECT_TRUE(W().Label(S::LargeText).WordWrap());
  EXPECT_FALSE(W().Label(S::StatusLabel).WordWrap());
  EXPECT_TRUE(W().Bar(S::ProgressBar).Smooth());
  EXPECT_TRUE(W().Button(S::NextButton).IsDefault());
  EXPECT_TRUE(W().Button(S::CancelButton).IsCancel());
  EXPECT_EQ(W().Panel(S::SeparatorLine).Bevel(), ui::TPanel::Sunken);
  for (TSlot document : {S::LicenceText, S::InformationText, S::SummaryBox}) {
    // All three documents share one option value. None is a Tab stop, and all show the arrow
    // cursor, so they read as text rather than as fields.
    EXPECT_EQ(W().RichEdit(document).Options(), 153u) << TWizardWindow::NameOf(document);
    EXPECT_FALSE(C(document).TabStop());
    EXPECT_TRUE(W().RichEdit(document).ArrowCursor());
  }
  // The group box is skipped by Tab, but the edit inside it is not.
  EXPECT_FALSE(C(S::DestinationGroup).TabStop());
  EXPECT_TRUE(C(S::DestinationEdit).TabStop());
  // The start menu list has one column, 400 wide, with no header row.
  EXPECT_EQ(W().List(S::StartMenuList).ColumnWidths(), std::vector<int>{400});
  EXPECT_FALSE(W().List(S::StartMenuList).ColumnHeaders());
}

TEST_F(WizardLayoutTest, ThePasswordEditTakesTheOptionBitsOfTheSetting) {
  EveryPageOn();
  // 4164 minus the unknown 4096 leaves 68. The expected options equal that remainder, so bits
  // outside the known set are dropped, not kept.
  Set(setting::PasswordEditOptions, "4164");  // 4096 is no option; 64 password, 4 lower case
  Start();
  EXPECT_EQ(W().Edit(S::PasswordEdit).Options(), 68u);
  // These option bits do not disable the edit.
  EXPECT_TRUE(C(S::PasswordEdit).Enabled());
}

TEST_F(WizardLayoutTest, APackageWithoutPasswordHasNoPasswordEdit) {
  // Only the destination page is on. With no password page, the password edit's slot is never
  // filled.
  Set(setting::DestinationPage, "1");
  Start();
  EXPECT_FALSE(W().Has(S::PasswordEdit));
}

// A check box's caption shows its first ampersand; labels show them all, as
// the label kind itself does.
TEST_F(WizardLayoutTest, CheckBoxCaptionsDoubleTheFirstAmpersand) {
  // Each case pairs a message with the caption a check box should show for it.
  struct TCase {
    const char* message;
    const char* caption;
  };
  // The first ampersand is doubled and any later ones are kept as they are. "&&" becomes "&&" plus
  // the second "&", which gives "&&&". Empty text stays empty.
  const TCase cases[] = {
      {"Launch Tom & Jerry", "Launch Tom && Jerry"},
      {"Tom & Jerry &Launch", "Tom && Jerry &Launch"},
      {"&&", "&&&"},
      {"No ampersand", "No ampersand"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckBoxCaption(c.message), c.caption) << c.message;

  // The messages are set after EveryPageOn and before Start, so the built captions use them.
  EveryPageOn();
  package.SetMessage(20, "Launch Tom & Jerry");
  package.SetMessage(4, "Tom & Jerry & more");
  Start();
  EXPECT_EQ(Caption(S::LaunchCheck), "Launch Tom && Jerry");
  // The ready label is a label, so its text comes through unchanged, with every ampersand.
  EXPECT_EQ(Caption(S::ReadyLabel), "Tom & Jerry & more");
}

// Without the side picture, the title and text move left from 176 to 20 and widen from 300 to 400.
// Each option moves to left 20 but keeps its top, so the web site box stays at 198.
TEST_F(WizardLayoutTest, WithoutTheSidePictureTheTextsAndOptionsTakeItsPlace) {
  EveryPageOn();
  Set(setting::SideImage, "0");
  Start();
  EXPECT_FALSE(C(S::SideImage).Visible());
  EXPECT_EQ(C(S::LargeTitle).Bounds(), (ui::TRect{20, 16, 400, 56}));
  EXPECT_EQ(C(S::LargeText).Bounds(), (ui::TRect{20, 80, 400, 210}));
  for (TSlot option : {S::LaunchCheck, S::ReadmeCheck, S::WebSiteCheck, S::RestartNowRadio, S::RestartLaterRadio})
    EXPECT_EQ(C(option).Bounds().left, 20) << TWizardWindow::NameOf(option);
  EXPECT_EQ(C(S::WebSiteCheck).Bounds().top, 198);
}

// Only the position comes from the settings. Even a negative left is taken as it is. Width and
// height stay those of the table: 302 by 14 and 297 by 26.
TEST_F(WizardLayoutTest, HeaderLabelsKeepTheirSizesWhereverTheSettingsPutThem) {
  EveryPageOn();
  Set(setting::HeaderTitleLeft, "10");
  Set(setting::HeaderTitleTop, "3");
  Set(setting::HeaderSubtitleLeft, "-5");
  Set(setting::HeaderSubtitleTop, "40");
  Set(setting::HeaderColour, "2147483663");  // the system's button face
  Start();
  EXPECT_EQ(C(S::HeaderTitle).Bounds(), (ui::TRect{10, 3, 302, 14}));
  EXPECT_EQ(C(S::HeaderSubtitle).Bounds(), (ui::TRect{-5, 40, 297, 26}));
  // The setting's value resolves to the same system colour constant the test expects on the header
  // panel.
  EXPECT_EQ(C(S::HeaderPanel).Color(), ui::kColorButtonFace);
}

}  // namespace
}  // namespace orv
