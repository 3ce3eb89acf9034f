// Applying the command-line switches to the start-up state and the settings
// table, between reading the registry variables and the lists.
#pragma once

#include "app/command_line.h"

namespace orv {

struct TSetupState;

// "/S" silent, "/NC" no cancel, "/SP" setting 107 := "0", "/NR" setting 63 :=
// "0", "/P=" setting 58 := the value in its long form, "/G=" setting 106,
// "/L=" the language name. "/LOG=" is taken when the log starts.
void ApplySwitches(TSetupState& state, const TSwitches& switches);

}  // namespace orv
