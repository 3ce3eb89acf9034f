/*
 * Picks the setup's language and installs that language's messages. ChooseLanguage turns the
 * language entries into options, and ChooseIndex resolves an index from the "/L=" name or the
 * dialog. The entry at that index then gives the stored name, licence kind and information kind,
 * and the same index selects the block of messages copied into TMessages. It reads
 * state.record.lists, so the setup record must be read first.
 */
#include "startup/language.h"

#include <algorithm>

#include "startup/exit_codes.h"
#include "startup/setup_state.h"
#include "os/text.h"

namespace orv {

namespace {

// The empty text handed out by reference for missing or out-of-range messages; it lives for the
// whole run.
const std::string kNoMessage;

int KindOrDefault(const std::string& field, int defaultKind) {
  // An empty field keeps the default kind; any other field is read as an integer.
  return field.empty() ? defaultKind : ReadInteger(field);
}

// The index the language comes from: the "/L=" match, the dialog or entry 0.
// Ends the process when the dialog is not confirmed.
int ChooseIndex(TSetupState& state, const std::vector<TLanguageOption>& options, int count) {
  auto& startup = state.startup;
  int index = MatchLanguageName(options, startup.languageName);
  // A "/L=" name that matches no entry is dropped, so the dialog is offered instead.
  if (index < 0) startup.languageName.clear();
  // With fewer than two languages there is no dialog.
  if (count >= 2 && startup.languageName.empty()) {
    const uint16_t user = state.os.system.UserLanguage();
    int chosen = 0;
    const bool confirmed = state.languageChooser &&
                           state.languageChooser->Choose(options, startup.setupTitle, user, chosen);
    // No chooser, no confirmation or an index outside the options ends the process. EndSetup does
    // not return, so options[chosen] below is only reached with a valid index.
    if (!confirmed || chosen < 0 || chosen >= count) {
      state.log.Write("language dialog: not confirmed");
      EndSetup(state, kExitCancelled);
    }
    state.log.Write("language dialog: confirmed ", Quoted(options[static_cast<size_t>(chosen)].name),
                    " (user language ", user, ")");
    index = chosen;
  }
  // With fewer than two options the result is always 0, whatever matched.
  return count >= 2 && index > 0 ? index : 0;
}

}  // namespace

void TMessages::Install(const TEntryList& allMessages, int language) {
  // Each language owns kMessagesPerLanguage consecutive entries, counted in 64 bits so the product
  // cannot overflow. With 87 per language, language 2 takes entries 174 to 260.
  const int64_t first = int64_t{language} * kMessagesPerLanguage;
  for (int m = 1; m <= kMessagesPerLanguage; ++m) {
    const int64_t position = first + m - 1;
    // Message m goes to slot m, so slot 0 stays unused. A position beyond INT32_MAX gets the empty
    // text.
    texts_[static_cast<size_t>(m)] =
        position <= INT32_MAX ? allMessages.Text(static_cast<int32_t>(position), 0) : kNoMessage;
  }
}

const std::string& TMessages::Message(int m) const {
  if (m < 1 || m > kMessagesPerLanguage) return kNoMessage;
  return texts_[static_cast<size_t>(m)];
}

std::vector<TLanguageOption> LanguageOptions(const TEntryList& languages) {
  // The number of entries the texts can hold, rounded up: 7 texts at stride 3 hold 3 entries. The
  // declared Count is capped by this number.
  const int64_t held =
      (static_cast<int64_t>(languages.Texts().size()) + languages.Stride() - 1) / languages.Stride();
  const int64_t count = std::min<int64_t>(languages.Count(), held);
  std::vector<TLanguageOption> options;
  for (int32_t e = 0; e < count; ++e)
    options.push_back({languages.Text(e, 0), languages.Text(e, 1)});
  return options;
}

int MatchLanguageName(const std::vector<TLanguageOption>& options, const std::string& wanted) {
  if (wanted.empty()) return -1;
  const std::string needle = UpperAscii(wanted);
  int match = -1;
  for (size_t i = 0; i < options.size(); ++i)
    if (UpperAscii(options[i].name).find(needle) != std::string::npos) match = static_cast<int>(i);
  return match;
}

void ChooseLanguage(TSetupState& state) {
  const TEntryList& languages = state.record.lists[kSectionLanguages];
  const auto options = LanguageOptions(languages);
  const int count = static_cast<int>(options.size());
  const int index = ChooseIndex(state, options, count);
  auto& startup = state.startup;
  startup.languageIndex = index;
  // The stored name becomes the entry's full name, even when "/L=" gave only part of it. Fields 2
  // and 3 hold the licence kind and the information kind.
  startup.languageName = languages.Text(index, 0);
  startup.licenceKind = KindOrDefault(languages.Text(index, 2), kDefaultLicenceKind);
  startup.informationKind = KindOrDefault(languages.Text(index, 3), kDefaultInformationKind);
  state.messages.Install(state.record.lists[kSectionMessages], index);
  state.log.Write("language: ", Quoted(startup.languageName), " (index ", index, " of ", count,
                  "), licence kind ", startup.licenceKind, ", information kind ",
                  startup.informationKind);
}

}  // namespace orv
