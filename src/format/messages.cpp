/*
 * Copies one language's slice of the flat message list into a table indexed from 1, and turns the
 * language entries into options with a substring name match. Until Install runs, every message
 * reads as empty.
 */
#include "format/messages.h"

#include <cstdint>

#include "base/text.h"
#include "format/entry_fields.h"

namespace orv {

namespace {

const std::string kNoMessage;

}  // namespace

void TMessages::Install(const TEntryList& allMessages, int language) {
  // Messages are laid out 87 per language, so language 2 starts at position 174: its message 1 is
  // entry 174 and its message 87 is entry 260.
  const int64_t first = int64_t{language} * kMessagesPerLanguage;
  for (int m = 1; m <= kMessagesPerLanguage; ++m) {
    const int64_t position = first + m - 1;
    // Positions beyond the 32-bit entry index read as empty instead of being narrowed, and entries
    // past the held texts already read as empty through TEntryList::Text.
    texts_[static_cast<size_t>(m)] =
        position <= INT32_MAX ? allMessages.Text(static_cast<int32_t>(position), field::message::Text) : kNoMessage;
  }
}

const std::string& TMessages::Message(int m) const {
  if (m < 1 || m > kMessagesPerLanguage) return kNoMessage;
  return texts_[static_cast<size_t>(m)];
}

std::vector<TLanguageOption> LanguageOptions(const TEntryList& languages) {
  std::vector<TLanguageOption> options;
  for (int32_t e = 0; e < HeldEntries(languages); ++e) {
    TLanguageEntry language = ReadLanguageEntry(languages, e);
    options.push_back({std::move(language.name), std::move(language.languageId)});
  }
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

}  // namespace orv
