/*
 * Chooses the run's language from the package's language list and installs that language's
 * messages. ChooseIndex picks the index: a matching /L= name, otherwise the chooser dialog when
 * there are two or more languages, otherwise 0. ChooseLanguage then copies that entry's name and
 * kinds into the startup state, installs the message list for the index and logs the choice.
 */
#include "app/language.h"

#include <algorithm>

#include "base/exit_codes.h"
#include "app/setup_state.h"

namespace orv {

namespace {

// The index the language comes from: the "/L=" match, the dialog or entry 0.
// Ends the process when the dialog is not confirmed.
int ChooseIndex(TSetupState& state, const std::vector<TLanguageOption>& options, int count) {
  auto& startup = state.startup;
  int index = MatchLanguageName(options, startup.languageName);
  // Clearing a name no entry matches lets the dialog appear instead; ChooseLanguage later replaces
  // the name with the chosen entry's.
  if (index < 0) startup.languageName.clear();
  if (count >= 2 && startup.languageName.empty()) {
    const uint16_t user = state.os.system.UserLanguage();
    int chosen = 0;
    // A missing chooser counts as not confirmed, so two or more languages with no chooser and no
    // matching name end the run as cancelled.
    const bool confirmed = state.languageChooser &&
                           state.languageChooser->Choose(options, startup.setupTitle, user, chosen);
    // The range check comes before options is indexed below; EndSetup does not return, so an
    // out-of-range choice never reaches that index.
    if (!confirmed || chosen < 0 || chosen >= count) {
      state.log.Write("language dialog: not confirmed");
      EndSetup(state, kExitCancelled);
    }
    state.log.Write("language dialog: confirmed ", Quoted(options[static_cast<size_t>(chosen)].name),
                    " (user language ", user, ")");
    index = chosen;
  }
  // With fewer than two languages the index is always 0, and a failed match (-1) also becomes 0; a
  // match at 3 among 4 languages stays 3.
  return count >= 2 && index > 0 ? index : 0;
}

}  // namespace

void ChooseLanguage(TSetupState& state) {
  const TEntryList& languages = state.record.lists[kSectionLanguages];
  const auto options = LanguageOptions(languages);
  const int count = static_cast<int>(options.size());
  const int index = ChooseIndex(state, options, count);
  auto& startup = state.startup;
  const TLanguageEntry language = ReadLanguageEntry(languages, index);
  startup.languageIndex = index;
  startup.languageName = language.name;
  startup.licenceKind = language.licenceKind;
  startup.informationKind = language.informationKind;
  state.messages.Install(state.record.lists[kSectionMessages], index);
  state.log.Write("language: ", Quoted(startup.languageName), " (index ", index, " of ", count,
                  "), licence kind ", startup.licenceKind, ", information kind ",
                  startup.informationKind);
}

}  // namespace orv
