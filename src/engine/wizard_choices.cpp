#include "engine/wizard_choices.h"

namespace orv {

std::string TInitialChoices::StartMenuFolder() const {
  // The edit receives the default folder name, as stored, only when the
  // package has start-menu shortcuts at all; otherwise it stays empty.
  return settings_.Flag(86) ? settings_.Text(106) : std::string();
}

}  // namespace orv
