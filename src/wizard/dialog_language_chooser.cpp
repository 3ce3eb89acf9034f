/*
 * Passes each option's name and language id to the language dialog in order, so the returned index
 * points into options as given; a cancelled dialog returns false and leaves index untouched.
 */
#include "wizard/dialog_language_chooser.h"

#include "wizard/language_dialog.h"

namespace orv {

bool TDialogLanguageChooser::Choose(const std::vector<TLanguageOption>& options,
                                    const std::string& title, uint16_t userLanguage, int& index) {
  TLanguageNames names;
  for (const auto& option : options) names.emplace_back(option.name, option.languageId);
  const TLanguageDialogResult result = ShowLanguageDialog(backend_, title, names, userLanguage);
  if (!result.confirmed) return false;
  index = result.index;
  return true;
}

}  // namespace orv
