/*
 * Reads entry flags as integers and counts a list's entries from its texts, so 10 texts at stride
 * 4 hold 3 entries.
 */
#include "format/entries.h"

#include <algorithm>

namespace orv {

bool EntryFlag(const std::string& text) { return ReadInteger(text) == 1; }

int32_t HeldEntries(const TEntryList& list) {
  const int64_t texts = static_cast<int64_t>(list.Texts().size());
  const int64_t held = (texts + list.Stride() - 1) / list.Stride();
  return static_cast<int32_t>(std::min<int64_t>(list.Count(), held));
}

}  // namespace orv
