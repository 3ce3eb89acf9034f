/*
 * Checks the language dialog and its preselection rule on the simulated machine's headless GUI.
 * Each test passes a callback that the fixture installs as the machine's modal hook, so it runs
 * while ShowLanguageDialog holds the form open and acts on it through headless clicks, key presses
 * and picks. Every callback ends with an action that closes the form, so that ShowLanguageDialog
 * returns its result. The result carries confirmed, index and name, and the tests compare it with
 * what was done to the form. PreselectLanguage is called on its own and also through the list's
 * initial selection, so both must agree.
 */
#include <gtest/gtest.h>

#include <functional>

#include "os/sim/sim.h"
#include "sim_setup.h"
#include "ui/form.h"
#include "ui/headless/headless_backend.h"
#include "wizard/language_dialog.h"

namespace orv {
namespace {

using ui::headless::TPaintCall;

// Each entry pairs a display name with its language identifier written as text, in package order.
const TLanguageNames kThreeLanguages = {{"Deutsch", "1031"}, {"English", "1033"}, {"Francais", "1036"}};
// kJapanese matches no identifier in any list here, so it forces the fallback cases.
constexpr uint16_t kGerman = 1031, kJapanese = 1041;

// Runs the dialog on the simulated machine's headless GUI with a stand-in
// user; the user's actions see the live form.
class LanguageDialogTest : public ::testing::Test {
 protected:
  // The hook is set before the dialog is shown because ShowLanguageDialog runs it from inside its
  // modal run; a callback that closed nothing would leave that run open.
  TLanguageDialogResult Run(const TLanguageNames& languages, uint16_t userLanguage,
                            std::function<void(ui::TForm&)> user) {
    machine.ui.onModal = std::move(user);
    return ShowLanguageDialog(machine.ui, "Product Setup", languages, userLanguage);
  }

  // The cast relies on "languageList" being a combo list, which the layout test checks control by
  // control.
  static ui::TComboList& List(ui::TForm& form) {
    return static_cast<ui::TComboList&>(*form.Find("languageList"));
  }

  test::TSimSetupMachine machine;
};

// One expected child of the form: its name, kind, bounds and text, compared in child order.
struct TElement {
  const char* name;
  ui::TControlKind kind;
  ui::TRect bounds;
  const char* text;
};

TEST_F(LanguageDialogTest, EveryElementSitsWhereTheLayoutPutsIt) {
  // The order here must be the order of form.Children(). The prompt's zero width and height go
  // together with its AutoSize flag, which is checked separately below.
  const TElement elements[] = {
      {"prompt", ui::TControlKind::Label, {67, 16, 0, 0}, "Please select a language."},
      {"languageList", ui::TControlKind::ComboList, {67, 62, 210, 21}, ""},
      {"okButton", ui::TControlKind::Button, {112, 95, 75, 23}, "OK"},
      {"cancelButton", ui::TControlKind::Button, {202, 95, 75, 23}, "Cancel"},
      {"iconBox", ui::TControlKind::PaintBox, {16, 16, 32, 32}, ""},
  };
  bool seen = false;
  Run(kThreeLanguages, kGerman, [&](ui::TForm& form) {
    seen = true;
    EXPECT_EQ(form.Text(), "Product Setup");
    EXPECT_EQ(form.Style(), ui::TForm::Dialog);
    EXPECT_TRUE(form.Centred());
    EXPECT_EQ(form.Bounds().width, 287);
    EXPECT_EQ(form.Bounds().height, 127);
    EXPECT_EQ(form.Font(), (ui::TFont{"Tahoma", -11, 0}));
    // ASSERT rather than EXPECT, so that the loop below never indexes past the children actually
    // created.
    ASSERT_EQ(form.Children().size(), std::size(elements));
    for (size_t i = 0; i < std::size(elements); ++i) {
      const ui::TControl& control = *form.Children()[i];
      SCOPED_TRACE(elements[i].name);
      EXPECT_EQ(control.Name(), elements[i].name);
      EXPECT_EQ(control.Kind(), elements[i].kind);
      EXPECT_EQ(control.Bounds(), elements[i].bounds);
      EXPECT_EQ(control.Text(), elements[i].text);
      EXPECT_EQ(control.Font(), (ui::TFont{"Tahoma", -11, 0}));
      EXPECT_TRUE(control.Showing());
      EXPECT_TRUE(control.Usable());
    }
    // Only the prompt sizes itself, so its bounds above carry no size.
    EXPECT_TRUE(form.Find("prompt")->AutoSize());
    EXPECT_EQ(List(form).Color(), ui::kColorWindow);
    EXPECT_EQ(form.DefaultButton(), form.Find("okButton"));
    EXPECT_EQ(form.CancelButton(), form.Find("cancelButton"));
    // Escape ends the modal run; without it ShowLanguageDialog would not return.
    ui::headless::PressEscape(form);
  });
  EXPECT_TRUE(seen);
  // The hook ran inside exactly one modal run, so the dialog was shown once.
  EXPECT_EQ(machine.ui.modalRuns, 1);
}

TEST_F(LanguageDialogTest, ListHoldsTheNamesInPackageOrder) {
  // The duplicate "Zulu" entry is kept and nothing is sorted: the list shows the names exactly as
  // the package lists them.
  const TLanguageNames languages = {{"Zulu", "1077"}, {"Afrikaans", "1078"}, {"Zulu", "1077"}};
  Run(languages, kGerman, [&](ui::TForm& form) {
    EXPECT_EQ(List(form).Items(), (std::vector<std::string>{"Zulu", "Afrikaans", "Zulu"}));
    ui::headless::PressEscape(form);
  });
}

TEST_F(LanguageDialogTest, IconBoxShowsTheProgramIconInItsCorner) {
  Run(kThreeLanguages, kGerman, [&](ui::TForm& form) {
    auto& box = static_cast<ui::TPaintBox&>(*form.Find("iconBox"));
    // The paint box records its drawing calls. A single program-icon call that fills the whole 32
    // by 32 box from its own origin is expected.
    const std::vector<TPaintCall> drawn = ui::headless::Paint(box);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, TPaintCall::ProgramIcon);
    EXPECT_EQ(drawn[0].rect, (ui::TRect{0, 0, 32, 32}));
    ui::headless::PressEscape(form);
  });
}

// expected is the list index that should be selected first, or the result PreselectLanguage
// returns for that list.
struct TPreselectCase {
  const char* what;
  TLanguageNames languages;
  uint16_t user;
  int expected;
};

// Traced cases: with two entries of 1031, index 1 wins because a later match replaces an earlier
// one. 66567 is 65536 + 1031 and -64505 is 1031 - 65536, so both match German once the identifier
// is cut to 16 bits. "1031 (de)" is read up to its last digit. "de" reads as 0 and matches user
// language 0 at index 1. The English fallback takes the first entry named exactly "English" and
// ignores other spellings and suffixes.
TEST_F(LanguageDialogTest, PreselectionFollowsTheUsersLanguageThenEnglishThenTheFirst) {
  const TPreselectCase cases[] = {
      {"user's language", kThreeLanguages, kGerman, 0},
      {"user's language after English", {{"English", "1033"}, {"Deutsch", "1031"}}, kGerman, 1},
      {"later equal identifier wins", {{"Deutsch", "1031"}, {"Schweizerdeutsch", "1031"}, {"English", "1033"}}, kGerman, 1},
      {"English when nothing matches", kThreeLanguages, kJapanese, 1},
      {"first of two Englishes", {{"Deutsch", "1031"}, {"English", "2057"}, {"English", "1033"}}, kJapanese, 1},
      {"English is case-sensitive", {{"Deutsch", "1031"}, {"english", "1033"}, {"ENGLISH", "1033"}}, kJapanese, 0},
      {"English must match whole", {{"Deutsch", "1031"}, {"English (UK)", "2057"}}, kJapanese, 0},
      {"first when neither", {{"Deutsch", "1031"}, {"Francais", "1036"}}, kJapanese, 0},
      {"identifier compared as 16 bits", {{"Francais", "1036"}, {"Deutsch", "66567"}}, kGerman, 1},
      {"negative identifier wraps", {{"Francais", "1036"}, {"Deutsch", "-64505"}}, kGerman, 1},
      {"identifier read up to its digits", {{"Francais", "1036"}, {"Deutsch", "1031 (de)"}}, kGerman, 1},
      {"identifier without digits is 0", {{"Francais", "1036"}, {"Deutsch", "de"}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PreselectLanguage(c.languages, c.user), c.expected);
    // The dialog must show the same preselection that PreselectLanguage computes on its own.
    Run(c.languages, c.user, [&](ui::TForm& form) {
      EXPECT_EQ(List(form).ItemIndex(), c.expected);
      ui::headless::PressEscape(form);
    });
  }
  // With no languages at all there is nothing to select, so the result is -1.
  EXPECT_EQ(PreselectLanguage({}, kGerman), -1);
}

TEST_F(LanguageDialogTest, OkAndEnterConfirmTheShownLanguage) {
  using TAction = std::function<bool(ui::TForm&)>;
  // The OK click and the Enter key must behave the same, so both run through the same checks.
  const std::pair<const char*, TAction> confirmations[] = {
      {"OK", [](ui::TForm& form) { return ui::headless::Click(*form.Find("okButton")); }},
      {"Enter", [](ui::TForm& form) { return ui::headless::PressEnter(form); }},
  };
  for (const auto& [what, confirm] : confirmations) {
    SCOPED_TRACE(what);
    // Confirming without any pick returns the preselected entry: German is at index 0 for user
    // language 1031.
    const auto preselected = Run(kThreeLanguages, kGerman, [&](ui::TForm& form) {
      EXPECT_TRUE(confirm(form));
      // Confirming hides the form, and that ends the modal run.
      EXPECT_FALSE(form.Visible());
    });
    EXPECT_TRUE(preselected.confirmed);
    EXPECT_EQ(preselected.index, 0);
    EXPECT_EQ(preselected.name, "Deutsch");

    const auto picked = Run(kThreeLanguages, kGerman, [&](ui::TForm& form) {
      // A pick changes what a later confirmation returns: index 2 is "Francais".
      ASSERT_TRUE(ui::headless::Pick(List(form), 2));
      EXPECT_TRUE(confirm(form));
    });
    EXPECT_TRUE(picked.confirmed);
    EXPECT_EQ(picked.index, 2);
    EXPECT_EQ(picked.name, "Francais");
  }
}

TEST_F(LanguageDialogTest, CancelEscapeAndTheCloseButtonLeaveTheChoiceUnconfirmed) {
  using TAction = std::function<bool(ui::TForm&)>;
  // All three ways of closing without OK must discard the choice in the same way.
  const std::pair<const char*, TAction> refusals[] = {
      {"Cancel", [](ui::TForm& form) { return ui::headless::Click(*form.Find("cancelButton")); }},
      {"Escape", [](ui::TForm& form) { return ui::headless::PressEscape(form); }},
      {"close button", [](ui::TForm& form) { return ui::headless::PressCloseButton(form); }},
  };
  for (const auto& [what, refuse] : refusals) {
    SCOPED_TRACE(what);
    const auto result = Run(kThreeLanguages, kGerman, [&](ui::TForm& form) {
      // A pick alone is no choice: only OK makes it one.
      ASSERT_TRUE(ui::headless::Pick(List(form), 1));
      EXPECT_TRUE(refuse(form));
      EXPECT_FALSE(form.Visible());
    });
    EXPECT_FALSE(result.confirmed);
    // An unconfirmed result carries index -1 and an empty name, whatever was picked before.
    EXPECT_EQ(result.index, -1);
    EXPECT_EQ(result.name, "");
  }
}

TEST_F(LanguageDialogTest, OkWithoutAnyLanguageKeepsTheDialogOpen) {
  // With an empty list nothing is selected, so OK cannot close the dialog. The run is still modal
  // afterwards, and Escape is needed to end it.
  const auto result = Run({}, kGerman, [&](ui::TForm& form) {
    EXPECT_EQ(List(form).ItemIndex(), -1);
    ui::headless::Click(*form.Find("okButton"));
    EXPECT_TRUE(form.InModalRun());
    ui::headless::PressEscape(form);
  });
  EXPECT_FALSE(result.confirmed);
}

}  // namespace
}  // namespace orv
