// The message table of the chosen language, the one place every text of the
// user interface is read from, and the language entries as options to choose
// from.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "format/entry_records.h"

namespace orv {

struct TLanguageOption {
  std::string name;
  std::string languageId;  // the entry's LANGID as decimal text, as stored
};

// Messages 1 to 87 of the chosen language.
class TMessages {
 public:
  // Takes messages 1 to 87 of the given language from the list of every
  // language's messages (87 each, in language order).
  void Install(const TEntryList& allMessages, int language);
  // The text of message m as stored; empty outside 1 to 87.
  const std::string& Message(int m) const;

 private:
  std::array<std::string, kMessagesPerLanguage + 1> texts_;  // position 0 stays empty
};

// The options the language entries offer, one per entry the record holds.
std::vector<TLanguageOption> LanguageOptions(const TEntryList& languages);

// The "/L=" match: the last entry whose upper-cased name contains the
// upper-cased value, or -1 when none does (or the value is empty).
int MatchLanguageName(const std::vector<TLanguageOption>& options, const std::string& wanted);

}  // namespace orv
