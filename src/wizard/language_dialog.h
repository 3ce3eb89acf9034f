// The language dialog: when a package carries several languages, the user
// picks one from a drop-down list before anything else is shown. Its texts
// are fixed English ones, since no language has been chosen yet.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/backend.h"

namespace orv {

// The package's languages in package order: name, and language identifier as
// decimal text (compared with the system's LANGID).
using TLanguageNames = std::vector<std::pair<std::string, std::string>>;

struct TLanguageDialogResult {
  bool confirmed = false;  // only OK confirms
  int index = -1;          // the chosen language, in package order
  std::string name;        // the list item's text, which is the package's name
};

// The language the list starts on: the last one whose identifier equals the
// user's language (as a 16-bit number), else the first named exactly
// "English", else the first; -1 for an empty list.
int PreselectLanguage(const TLanguageNames& languages, uint16_t userLanguage);

// Builds the dialog with the setup title as caption, runs it modally and
// returns what the user chose.
TLanguageDialogResult ShowLanguageDialog(ui::TBackend& backend, const std::string& title,
                                         const TLanguageNames& languages, uint16_t userLanguage);

}  // namespace orv
