// The interactive setup: the wizard on the GUI backend, with the program's
// ends behind it.
#pragma once

#include "app/setup_state.h"
#include "ui/backend.h"
#include "wizard/background_window.h"

namespace orv {

// Builds the wizard, shows its first page and serves the user until one of
// the wizard's ends ends the process.
[[noreturn]] void RunWizard(TSetupState& state, ui::TBackend& ui, TBackgroundWindow& background);

}  // namespace orv
