/*
 * Checks how ChooseLanguage picks the setup language from the record and switches messages and
 * page kinds to it. FillLanguages writes the record's count setting and two lists: language
 * entries of four texts each (name, identifier, licence kind, information kind) and 87 message
 * texts per language, each text naming its language and message. The choice comes from the startup
 * /L= text when it matches a name. Otherwise TScriptedChooser answers in place of the dialog. A
 * record with a single language skips both. The tests then read state.Message and the startup
 * fields, and check that an unconfirmed choice ends the process as cancelled and removes the work
 * folder.
 */
#include <gtest/gtest.h>

#include <optional>

#include "os/sim/sim.h"
#include "base/exit_codes.h"
#include "app/language.h"
#include "app/setup_state.h"

namespace orv {
namespace {

// Answers the language question from the test's script and remembers it.
class TScriptedChooser : public TLanguageChooser {
 public:
  // Records every argument it was given, so tests can check what the dialog would have shown. An
  // empty answer returns false, which counts as an unconfirmed dialog. Otherwise the answer is
  // written into index and true is returned.
  bool Choose(const std::vector<TLanguageOption>& options, const std::string& title,
              uint16_t userLanguage, int& index) override {
    ++calls;
    offered = options;
    shownTitle = title;
    shownUserLanguage = userLanguage;
    // index stays untouched when no answer is scripted.
    if (!answer) return false;
    index = *answer;
    return true;
  }
  std::optional<int> answer;
  int calls = 0;
  std::vector<TLanguageOption> offered;
  std::string shownTitle;
  uint16_t shownUserLanguage = 0;
};

using TEntries = std::vector<std::vector<std::string>>;

// Gives the record the languages; message m of language L reads "L<L>M<m>".
void FillLanguages(TSetupState& state, const TEntries& entries) {
  // Setting 26 holds the language count. Language texts go in entry order, and messages 1..87 of
  // language l follow one another, so message m of language l is text l * 87 + m - 1.
  auto& record = state.record;
  const auto count = static_cast<int32_t>(entries.size());
  // The count is stored as decimal text, like every other setting.
  record.settings.Set(26, std::to_string(count));
  record.lists[kSectionLanguages] = TEntryList(4, count);
  record.lists[kSectionMessages] = TEntryList(1, count * 87);
  for (size_t l = 0; l < entries.size(); ++l) {
    for (const auto& field : entries[l]) record.lists[kSectionLanguages].Texts().push_back(field);
    for (int m = 1; m <= 87; ++m)
      record.lists[kSectionMessages].Texts().push_back("L" + std::to_string(l) + "M" + std::to_string(m));
  }
}

class LanguageTest : public ::testing::Test {
 protected:
  void Load(const TEntries& entries) {
    FillLanguages(state, entries);
    state.languageChooser = &chooser;
    state.startup.setupTitle = "Product Setup";
  }

  sim::TSimMachine machine;
  TSetupState state{machine.Os()};
  TScriptedChooser chooser;
};

// Neither entry sets a licence or information kind, so both take the defaults checked below.
const TEntries kEnglishGerman = {{"English", "1033", "", ""},
                                                              {"German", "1031", "", ""}};

TEST(LanguageChoice, Table) {
  struct Case {
    const char* what;
    TEntries languages;
    std::string wanted;  // "/L="
    std::optional<int> dialogAnswer;
    int dialogCalls;
    int index;
    std::string name;
  };
  const TEntries englishTwice = {{"English", "1033", "", ""},
                                                              {"English (UK)", "2057", "", ""},
                                                              {"German", "1031", "", ""}};
  // /L= matches any part of a name, ignoring case, and a later match replaces an earlier one:
  // "english" hits both English entries and ends on index 1. A /L= that matches nothing falls
  // through to the dialog. A single language is taken without looking at /L= or asking.
  const Case cases[] = {
      {"/L= part of a name, any case", kEnglishGerman, "eng", {}, 0, 0, "English"},
      {"/L= picks the second language", kEnglishGerman, "GERM", {}, 0, 1, "German"},
      {"/L= in two names: the later wins", englishTwice, "english", {}, 0, 1, "English (UK)"},
      {"/L= matching nothing: as if not given", kEnglishGerman, "French", 1, 1, 1, "German"},
      {"no /L=, two languages: the dialog", kEnglishGerman, "", 1, 1, 1, "German"},
      {"dialog choosing entry 0", kEnglishGerman, "", 0, 1, 0, "English"},
      {"one language ignores a matching /L=", {{"Deutsch", "1031", "", ""}}, "deu", {}, 0, 0, "Deutsch"},
      {"one language ignores a strange /L=", {{"Deutsch", "1031", "", ""}}, "xyz", {}, 0, 0, "Deutsch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own machine and state, so nothing carries over from the case before.
    sim::TSimMachine machine;
    TSetupState state(machine.Os());
    TScriptedChooser chooser;
    chooser.answer = c.dialogAnswer;
    FillLanguages(state, c.languages);
    state.languageChooser = &chooser;
    state.startup.languageName = c.wanted;
    ChooseLanguage(state);
    EXPECT_EQ(chooser.calls, c.dialogCalls);
    EXPECT_EQ(state.startup.languageIndex, c.index);
    EXPECT_EQ(state.startup.languageName, c.name);
    // Message 5 shows the message texts now come from the chosen index: index 1 reads "L1M5".
    EXPECT_EQ(state.Message(5), "L" + std::to_string(c.index) + "M5");
  }
}

TEST_F(LanguageTest, TheDialogOffersEveryLanguageWithTheTitleAndUserLanguage) {
  Load(kEnglishGerman);
  machine.system.userLanguage = 1031;
  // Silent mode alone does not skip the question when the record holds more than one language.
  state.startup.silent = true;  // the dialog is shown in silent mode as well
  chooser.answer = 1;
  ChooseLanguage(state);
  ASSERT_EQ(chooser.offered.size(), 2u);
  EXPECT_EQ(chooser.offered[1].name, "German");
  EXPECT_EQ(chooser.offered[1].languageId, "1031");
  EXPECT_EQ(chooser.shownTitle, "Product Setup");
  // The user language the dialog receives is the simulated system's, 1031 here.
  EXPECT_EQ(chooser.shownUserLanguage, 1031);
}

TEST_F(LanguageTest, MessagesComeFromTheChosenLanguage) {
  Load({{"English", "1033", "", ""}, {"German", "1031", "", ""}, {"French", "1036", "", ""}});
  chooser.answer = 2;
  ChooseLanguage(state);
  EXPECT_EQ(state.Message(1), "L2M1");
  EXPECT_EQ(state.Message(87), "L2M87");
  // Message numbers outside 1..87 give an empty text instead of reaching a neighbouring language's
  // messages.
  EXPECT_EQ(state.Message(0), "");
  EXPECT_EQ(state.Message(88), "");
}

TEST_F(LanguageTest, EntryZeroKeepsItsMessages) {
  Load(kEnglishGerman);
  chooser.answer = 0;
  ChooseLanguage(state);
  // Index 0 is a real choice: its messages are used, not skipped.
  EXPECT_EQ(state.Message(52), "L0M52");
}

TEST_F(LanguageTest, LicenceAndInformationKinds) {
  Load({{"English", "1033", "", ""}, {"German", "1031", "20", "50"}});
  state.startup.languageName = "German";
  ChooseLanguage(state);
  // The third and fourth language fields, "20" and "50", become the licence and information kinds.
  EXPECT_EQ(state.startup.licenceKind, 20);
  EXPECT_EQ(state.startup.informationKind, 50);

  // The same record goes into a fresh state on another machine, so English is chosen without
  // German's earlier result.
  sim::TSimMachine other;
  TSetupState english(other.Os());
  english.record = state.record;
  english.startup.languageName = "English";
  ChooseLanguage(english);
  // Empty kind fields give the defaults 15 and 16.
  EXPECT_EQ(english.startup.licenceKind, 15);
  EXPECT_EQ(english.startup.informationKind, 16);
}

TEST_F(LanguageTest, ADialogLeftUnconfirmedEndsAsCancelledAndCleansUp) {
  Load(kEnglishGerman);
  ASSERT_TRUE(state.workFolder.Create());
  // A file is written into the work folder first, so the check afterwards shows the whole folder
  // was removed, not just an empty one.
  state.workFolder.WriteWorkFile(15, {1});
  try {
    // No answer is scripted, so the dialog stays unconfirmed; ChooseLanguage must throw
    // TProcessEnded and not return.
    ChooseLanguage(state);
    FAIL() << "the setup went on";
  } catch (const os::TProcessEnded& end) {
    EXPECT_EQ(end.code, kExitCancelled);
  }
  EXPECT_FALSE(machine.files.FolderExists(state.workFolder.Path()));
}

TEST_F(LanguageTest, ARecordShorterThanItsCountsGivesEmptyTexts) {
  Load(kEnglishGerman);
  // The count claims five languages, but the texts hold one full entry and only the name of a
  // second.
  state.record.settings.Set(26, "5");  // three more languages than the record holds
  state.record.lists[kSectionLanguages] = TEntryList(4, 5);
  state.record.lists[kSectionLanguages].Texts() = {"English", "1033", "", "", "German"};
  chooser.answer = 1;
  ChooseLanguage(state);
  // Only two languages are offered, and German's missing kind fields read as empty and give the
  // default 15.
  EXPECT_EQ(chooser.offered.size(), 2u);
  EXPECT_EQ(state.startup.languageName, "German");
  EXPECT_EQ(state.startup.licenceKind, 15);
}

}  // namespace
}  // namespace orv
