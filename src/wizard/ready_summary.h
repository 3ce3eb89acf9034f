// The ready page's summary of the user's choices: the destination, the
// start-menu folder and the additional shortcuts.
#pragma once

#include <string>

#include "format/messages.h"

namespace orv {

struct TSummaryBox {
  bool checked = false;
  bool visible = false;  // made visible when the page list was built, on screen or not
};

struct TSummaryChoices {
  std::string destination;      // the destination edit's text
  bool startMenuShortcuts = false;  // the package has start-menu shortcuts at all
  bool noShortcuts = false;     // the no-shortcuts check box
  std::string startMenuFolder;  // the start-menu edit's text
  bool shortcutOptions = false;  // the package offers the additional shortcuts
  TSummaryBox desktop, startMenu, quickLaunch;
};

std::string ReadySummary(const TMessages& messages, const TSummaryChoices& choices);

}  // namespace orv
