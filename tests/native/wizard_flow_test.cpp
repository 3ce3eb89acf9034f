// The page flow: which pages a package's settings give, Next's captions and
// states, Back, the password, the close query in each state and the check
// boxes closing up.
#include <gtest/gtest.h>

#include "base/exit_codes.h"
#include "wizard/close_up.h"
#include "wizard/page_list.h"
#include "wizard_fixture.h"

namespace orv {
namespace {

using S = TSlot;
using test::Bytes;

// Page numbers 8 and 10 appear in every case. Page 2 appears only with a non-empty password
// digest. Page 5 needs StartMenuShortcuts and page 6 needs ShortcutOptions, where any text but
// "0", even "x", counts as on. An empty setting counts as on: an empty FinishPage adds page 9.
TEST(PageListTest, TheSettingsChooseThePages) {
  struct TCase {
    const char* what;
    std::vector<std::pair<int, const char*>> settings;
    std::vector<int> pages;
  };
  const std::vector<std::pair<int, const char*>> allOff = {
      {setting::WelcomePage, "0"},   {setting::LicencePage, "0"},       {setting::InformationPage, "0"},
      {setting::DestinationPage, "0"}, {setting::StartMenuShortcuts, "0"}, {setting::StartMenuPage, "0"},
      {setting::ShortcutOptions, "0"}, {setting::ShortcutsPage, "0"},   {setting::ReadyPage, "0"},
      {setting::FinishPage, "0"}};
  // The pairs in more are added after allOff and are applied in order at the loop below, so they
  // are set after the "0" for the same setting.
  const auto with = [&allOff](std::vector<std::pair<int, const char*>> more) {
    auto settings = allOff;
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
  };
  const TCase cases[] = {
      {"every optional page off", allOff, {8, 10}},
      {"empty flag settings count as on", {}, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a password digest adds the password page", {{setting::PasswordDigest, "2X<"}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"the finish page", with({{setting::FinishPage, ""}}), {8, 9, 10}},
      {"start-menu page needs the start-menu shortcuts", with({{setting::StartMenuPage, "1"}}), {8, 10}},
      {"start-menu page with them", with({{setting::StartMenuPage, "1"}, {setting::StartMenuShortcuts, "1"}}), {5, 8, 10}},
      {"shortcuts page needs the shortcut options", with({{setting::ShortcutsPage, "1"}}), {8, 10}},
      {"shortcuts page with them", with({{setting::ShortcutsPage, "1"}, {setting::ShortcutOptions, "x"}}), {6, 8, 10}},
      {"licence and password", with({{setting::LicencePage, "1"}, {setting::PasswordDigest, "A"}}), {1, 2, 8, 10}},
  };
  for (const auto& c : cases) {
    TSettings settings;
    for (const auto& [number, text] : c.settings) settings.Set(number, text);
    const TPageList pages = PageListOf(settings);
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.end()), c.pages) << c.what;
  }
}

class WizardFlowTest : public test::WizardTest {};

// The walk goes through every page in order, checking the header messages and the Next caption. A
// title of 0 marks the welcome page, which has no header and no Back button. Next reads 22 on the
// licence page, 26 on the ready page and 23 elsewhere.
TEST_F(WizardFlowTest, NextCaptionsAndTitlesFollowThePages) {
  EveryPageOn();
  Start();
  struct TStep {
    TPageKind page;
    int title, subtitle, next;
  };
  const TStep steps[] = {
      {kWelcomePage, 0, 0, 23},        {kLicencePage, 9, 10, 22},     {kPasswordPage, 53, 54, 23},
      {kInformationPage, 34, 82, 23},  {kDestinationPage, 11, 12, 23}, {kStartMenuPage, 14, 13, 23},
      {kShortcutsPage, 14, 15, 23},    {kReadyPage, 16, 62, 26},
  };
  for (const TStep& step : steps) {
    // The page number is attached to every failure inside this step.
    SCOPED_TRACE(static_cast<int>(step.page));
    ASSERT_EQ(Page(), step.page);
    if (step.title) {
      EXPECT_EQ(Caption(S::HeaderTitle), M(step.title));
      EXPECT_EQ(Caption(S::HeaderSubtitle), M(step.subtitle));
    }
    EXPECT_EQ(Caption(S::NextButton), M(step.next));
    EXPECT_EQ(C(S::HeaderPanel).Visible(), step.page != kWelcomePage);
    EXPECT_EQ(C(S::BackButton).Visible(), step.page != kWelcomePage);
    EXPECT_EQ(C(S::BackButton).Enabled(), step.page != kWelcomePage);
    if (step.page == kPasswordPage) Type(S::PasswordEdit, "abc");
    ASSERT_TRUE(ClickNext());
  }
}

// With the ready page off, the licence page comes straight before the installing page, so its Next
// shows 26 instead of 22.
TEST_F(WizardFlowTest, ThePageBeforeTheInstallingPageOffersToInstall) {
  Set(setting::LicencePage, "1");
  Set(setting::ReadyPage, "0");
  Start();
  ASSERT_EQ(Page(), kLicencePage);
  EXPECT_EQ(Caption(S::NextButton), M(26)) << "the licence page's own caption gives way";
}

// With only the installing page and the end step, building the wizard runs the install at once.
// The end step, the copied file, the full bar and status message 40 are all in place before the
// test acts.
TEST_F(WizardFlowTest, EveryOptionalPageOffInstallsWhileTheWizardIsBuilt) {
  Start();
  EXPECT_EQ(wizard->Pages(), (TPageList{kInstallingPage, kEndStep}));
  EXPECT_EQ(host.endStepCode, kExitFinished) << "the end step came straight after the run";
  EXPECT_EQ(Read("C:\\Program Files\\Maker\\Product\\a.txt"), Bytes("alpha"));
  EXPECT_EQ(W().Bar(S::ProgressBar).Progress(), W().Bar(S::ProgressBar).Max()) << "the bar ends full";
  EXPECT_EQ(Caption(S::StatusLabel), M(40));
}

// The wrong password keeps Next off, the right one turns it on at once, and
// the digest is all that is compared.
TEST_F(WizardFlowTest, ThePasswordDecidesNextAtEveryMoment) {
  EveryPageOn();
  Start();
  NextUntil(kPasswordPage);
  EXPECT_FALSE(NextEnabled());
  // Arriving on the password page leaves the edit white and focused.
  EXPECT_EQ(C(S::PasswordEdit).Color(), ui::kColorWhite);
  EXPECT_EQ(Form().Focused(), &C(S::PasswordEdit));
  Type(S::PasswordEdit, "abd");
  EXPECT_FALSE(NextEnabled());
  // Enter does nothing while Next is off.
  EXPECT_FALSE(ui::headless::PressEnter(Form())) << "Enter waits with Next";
  Type(S::PasswordEdit, "abc");
  EXPECT_TRUE(NextEnabled());
  Type(S::PasswordEdit, "ABC");
  EXPECT_FALSE(NextEnabled()) << "letter case counts";
  Type(S::PasswordEdit, "abc");
  ASSERT_TRUE(ClickNext());
  EXPECT_EQ(Page(), kInformationPage);
  // Back to the password page with the right password still typed.
  ASSERT_TRUE(ClickBack());
  EXPECT_EQ(Page(), kPasswordPage);
  EXPECT_TRUE(NextEnabled());
  // A wrong text is left in the edit before going back.
  Type(S::PasswordEdit, "x");
  ASSERT_TRUE(ClickBack());
  EXPECT_EQ(Page(), kLicencePage);
  EXPECT_TRUE(NextEnabled()) << "leaving the password page gives Next back";
  ASSERT_TRUE(ClickNext());
  // The edit keeps its text across pages, so coming back with the earlier "x" turns Next off
  // again.
  EXPECT_FALSE(NextEnabled()) << "the wrong password typed before";
}

// Each page's own rule decides Next whichever way the user came, so Back
// from a page whose Next was off leaves no page without a way on.
TEST_F(WizardFlowTest, BackGivesEachPageItsOwnNextState) {
  EveryPageOn();
  // The password page is dropped so that Next leads straight on to the destination page.
  Set(setting::PasswordDigest, "");
  Start();
  NextUntil(kDestinationPage);
  ASSERT_EQ(Page(), kDestinationPage);
  // No folder exists on drive Q, so the destination cannot be used.
  ASSERT_TRUE(Type(S::DestinationEdit, "Q:\\Nowhere"));
  EXPECT_FALSE(NextEnabled()) << "no drive Q:";
  ASSERT_TRUE(ClickBack());
  EXPECT_EQ(Page(), kInformationPage);
  EXPECT_TRUE(NextEnabled());
  ASSERT_TRUE(ClickNext());
  EXPECT_FALSE(NextEnabled()) << "the destination page's rule again";
  Type(S::DestinationEdit, "C:\\Apps\\Product");
  EXPECT_TRUE(NextEnabled());
  ASSERT_TRUE(ClickNext());
  // An empty start-menu folder turns Next off, and any text turns it back on.
  Type(S::StartMenuEdit, "");
  EXPECT_FALSE(NextEnabled());
  Type(S::StartMenuEdit, "Group");
  EXPECT_TRUE(NextEnabled());
}

TEST_F(WizardFlowTest, APasswordPageFirstKeepsTheFocusInItsEdit) {
  Set(setting::PasswordDigest, test::kPasswordDigest);
  Start();
  ASSERT_EQ(Page(), kPasswordPage);
  // When the password page comes first, the focus is in its edit from the start.
  EXPECT_EQ(Form().Focused(), &C(S::PasswordEdit));
}

TEST_F(WizardFlowTest, BackIsOffOnTheFirstPageAndHiddenOnTheWelcomePage) {
  Set(setting::LicencePage, "1");
  Start();
  EXPECT_TRUE(C(S::BackButton).Visible());
  // The licence page is first, so Back shows but is disabled, and a click on it fails and leaves
  // the page unchanged.
  EXPECT_FALSE(C(S::BackButton).Enabled());
  EXPECT_FALSE(ClickBack());
  EXPECT_EQ(Page(), kLicencePage);
}

TEST_F(WizardFlowTest, AnEmptyDestinationKeepsThePageWithoutAMessage) {
  Set(setting::DestinationPage, "1");
  Set(setting::RequiredSpace, "1000");
  Start();
  ASSERT_EQ(static_cast<int>(Page()), kDestinationPage);
  ASSERT_TRUE(Type(S::DestinationEdit, ""));
  // Enter would not reach a disabled Next; the handler itself keeps the page.
  C(S::NextButton).SetEnabled(true);
  // Even though 1000 bytes are required, the empty destination stops the handler before any
  // free-space message.
  ASSERT_TRUE(ClickNext());
  EXPECT_EQ(Page(), kDestinationPage);
  EXPECT_TRUE(machine.process.messageBoxes.empty());
}

// The close query in each state of the wizard.
TEST_F(WizardFlowTest, TheCloseQueryAsksBeforeItEnds) {
  EveryPageOn();
  Start();
  // The answers are used in order, so this first question is answered No.
  machine.process.messageBoxAnswers = {os::kIdNo};
  ui::headless::PressEscape(Form());
  ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
  const auto& box = machine.process.messageBoxes[0];
  EXPECT_EQ(box.text, M(46));
  EXPECT_EQ(box.caption, "Product Setup");
  // The question carries the setup title as its caption, with Yes and No buttons and a warning
  // icon.
  EXPECT_EQ(box.flags, os::kMbYesNo | os::kMbIconWarning);
  EXPECT_EQ(box.owner, Form().Handle());
  EXPECT_FALSE(host.endCode) << "No keeps the wizard";
  EXPECT_TRUE(Form().Visible());
  machine.process.messageBoxAnswers = {os::kIdYes};
  ui::headless::PressCloseButton(Form());
  // The close button reaches the same question as Escape, and Yes ends the wizard with the
  // cancelled code.
  EXPECT_EQ(host.endCode, kExitCancelled);
}

TEST_F(WizardFlowTest, WithTheNoCancelSwitchNothingClosesTheWizard) {
  EveryPageOn();
  Prepare();
  state->startup.noCancel = true;
  wizard = std::make_unique<TWizard>(*state, machine.ui, host);
  wizard->BuildPageList();
  // With noCancel set, Cancel is disabled, and both Escape and the close button report that they
  // did nothing.
  EXPECT_FALSE(C(S::CancelButton).Enabled());
  EXPECT_FALSE(ui::headless::PressEscape(Form()));
  EXPECT_FALSE(ui::headless::PressCloseButton(Form()));
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  EXPECT_FALSE(host.endCode);
}

TEST_F(WizardFlowTest, ClosingTheFinishPageEndsWithoutFinishActions) {
  Set(setting::FinishPage, "1");
  Set(setting::OfferLaunch, "1");
  Start();
  ASSERT_EQ(Page(), kFinishPage);
  EXPECT_FALSE(C(S::CancelButton).Enabled());
  // Closing from the finish page asks nothing and ends with the finished code, without the end
  // step that Finish would run.
  EXPECT_TRUE(ui::headless::PressCloseButton(Form()) == false);
  EXPECT_TRUE(machine.process.messageBoxes.empty()) << "no question on the finish page";
  EXPECT_EQ(host.endCode, kExitFinished);
  EXPECT_FALSE(host.endStepCode) << "the finish actions run only from the Finish button";
}

TEST_F(WizardFlowTest, FinishAfterFailedItemsEndsWithTheirCode) {
  Set(setting::FinishPage, "1");
  Set(setting::DefaultFolder, "C:\\App");
  // The existing copy is one tick older than the packaged file's time and is locked, so the run
  // ends with a failed item.
  Existing("C:\\App\\a.txt", "in use", kTime - 1);
  machine.files.lockedFiles = {"C:\\App\\a.txt"};
  Start();
  ASSERT_EQ(Page(), kFinishPage);
  // After the run, Next on the finish page shows message 41 and passes the failed-items code to
  // the end step.
  EXPECT_EQ(Caption(S::NextButton), M(41));
  ASSERT_TRUE(ClickNext());
  EXPECT_EQ(host.endStepCode, kExitItemsFailed);
}

TEST_F(WizardFlowTest, TheStartUpNoticeComesOnceAfterTheWizardAppears) {
  Set(setting::LicencePage, "1");
  Set(setting::StartupNotice, "Read this & that");
  Start();
  // The notice waits on the form's first timer, so no message appears until that timer ticks.
  ui::TTimer& timer = *Form().Timers().front();
  EXPECT_TRUE(timer.Enabled());
  EXPECT_TRUE(machine.process.messageBoxes.empty());
  EXPECT_TRUE(ui::headless::Tick(timer));
  // The first tick shows the notice and the second reports nothing to do, so the timer fires only
  // once.
  EXPECT_FALSE(ui::headless::Tick(timer)) << "once only";
  ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
  EXPECT_EQ(machine.process.messageBoxes[0].text, "Read this & that");
  EXPECT_EQ(machine.process.messageBoxes[0].caption, "Product Setup");
  EXPECT_EQ(machine.process.messageBoxes[0].flags, os::kMbIconInformation);
}

TEST_F(WizardFlowTest, WithoutTheNoticeSettingNoTimerRuns) {
  Set(setting::LicencePage, "1");
  Set(setting::StartupNotice, "0");
  Start();
  // A notice setting of "0" leaves the timer disabled.
  EXPECT_FALSE(Form().Timers().front()->Enabled());
}

// Hidden check boxes leave no gap: every combination on both pages.
TEST(CloseUpTest, HiddenBoxesLeaveNoGap) {
  struct TCase {
    bool first, second, third;  // visible
    std::vector<int> tops;      // expected
  };
  // Each box, hidden or not, is moved to the top of the next free slot, and only a visible box
  // uses up a slot. On the finish page, with the second box hidden, the third rises from 198 to
  // 176.
  ui::headless::THeadlessBackend backend;
  ui::TForm form(backend);
  using TRule = void (*)(ui::TCheckBox&, ui::TCheckBox&, ui::TCheckBox&);
  // Each call adds three new 97 by 17 boxes to the same form, placed in the page's slots and then
  // closed up.
  const auto check = [&form](TRule closeUp, int left, std::vector<int> startTops, const TCase& c) {
    ui::TCheckBox* boxes[3];
    const bool visible[3] = {c.first, c.second, c.third};
    for (int i = 0; i < 3; ++i) {
      boxes[i] = &form.Add<ui::TCheckBox>();
      boxes[i]->SetBounds(left, startTops[static_cast<size_t>(i)], 97, 17);
      boxes[i]->SetVisible(visible[i]);
    }
    closeUp(*boxes[0], *boxes[1], *boxes[2]);
    EXPECT_EQ((std::vector<int>{boxes[0]->Bounds().top, boxes[1]->Bounds().top, boxes[2]->Bounds().top}), c.tops)
        << c.first << c.second << c.third;
  };
  const TCase shortcutCases[] = {
      {true, true, true, {128, 152, 176}},   {false, true, true, {128, 128, 152}},
      {true, false, true, {128, 152, 152}},  {false, false, true, {128, 128, 128}},
      {true, true, false, {128, 152, 176}},  {false, true, false, {128, 128, 152}},
      {true, false, false, {128, 152, 152}}, {false, false, false, {128, 128, 128}},
  };
  for (const auto& c : shortcutCases) check(CloseUpShortcutBoxes, 22, {128, 152, 176}, c);
  const TCase finishCases[] = {
      {true, true, true, {152, 176, 198}},   {false, true, true, {152, 152, 176}},
      {true, false, true, {152, 176, 176}},  {false, false, true, {152, 152, 152}},
      {true, true, false, {152, 176, 198}},  {false, true, false, {152, 152, 176}},
      {true, false, false, {152, 176, 176}}, {false, false, false, {152, 152, 152}},
  };
  for (const auto& c : finishCases) check(CloseUpFinishBoxes, 176, {152, 176, 198}, c);
}

// The finish page shows the options the package offers, checked as it says.
TEST_F(WizardFlowTest, TheFinishPageShowsTheOfferedOptions) {
  Set(setting::FinishPage, "1");
  Set(setting::OfferReadme, "1");
  Set(setting::ReadmeTicked, "0");
  Set(setting::OfferWebSite, "1");
  Set(setting::OfferRestart, "1");
  Start();
  ASSERT_EQ(Page(), kFinishPage);
  // The launch box is hidden, so the readme box takes the first slot at 152 and the web-site box
  // the second at 176.
  EXPECT_FALSE(C(S::LaunchCheck).Visible());
  EXPECT_TRUE(C(S::ReadmeCheck).Visible());
  EXPECT_FALSE(W().Check(S::ReadmeCheck).Checked());
  EXPECT_EQ(C(S::ReadmeCheck).Bounds().top, 152);
  EXPECT_EQ(C(S::WebSiteCheck).Bounds().top, 176);
  EXPECT_TRUE(C(S::RestartNowRadio).Visible());
  // Neither restart radio is checked at first.
  EXPECT_FALSE(W().Radio(S::RestartNowRadio).Checked());
  EXPECT_FALSE(W().Radio(S::RestartLaterRadio).Checked());
  EXPECT_EQ(Caption(S::LargeTitle), M(6));
  EXPECT_EQ(Caption(S::LargeText), M(79));
  // The large text's height is 65.
  EXPECT_EQ(C(S::LargeText).Bounds().height, 65);
  EXPECT_FALSE(C(S::BrandingLabel).Visible());
  EXPECT_TRUE(NextEnabled());
  EXPECT_EQ(Form().Focused(), &C(S::NextButton));
  // Clicking Later then Now leaves only Now checked.
  ui::headless::Click(C(S::RestartLaterRadio));
  ui::headless::Click(C(S::RestartNowRadio));
  EXPECT_TRUE(W().Radio(S::RestartNowRadio).Checked());
  EXPECT_FALSE(W().Radio(S::RestartLaterRadio).Checked());
  ClickNext();
  // The end step's restart flag follows the checked radio.
  EXPECT_TRUE(host.restartNow) << "the end step reads the radio button";
}

}  // namespace
}  // namespace orv
