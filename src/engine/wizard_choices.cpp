#include "engine/wizard_choices.h"
#include "format/setting_names.h"

namespace orv {

std::string TInitialChoices::StartMenuFolder() const {
  // The edit receives the default folder name, as stored, only when the
  // package has start-menu shortcuts at all; otherwise it stays empty.
  return settings_.Flag(setting::StartMenuShortcuts) ? settings_.Text(setting::StartMenuFolder) : std::string();
}

}  // namespace orv
