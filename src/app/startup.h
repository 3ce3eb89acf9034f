// The program: the start-up sequence, then the wizard or the silent
// installation. Every end goes through the OS layer's EndProcess.
#pragma once

#include "os/os.h"
#include "ui/backend.h"

namespace orv {

// Runs the setup on the given services: the start-up, then the silent
// installation or the wizard, whose forms (the language dialog among them)
// the GUI backend makes real.
[[noreturn]] void RunSetup(os::TOs os, ui::TBackend& ui);

}  // namespace orv
