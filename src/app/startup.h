// The program: the start-up sequence, then (in later stages) the wizard or the
// silent installation. Every end goes through the OS layer's EndProcess.
#pragma once

#include "os/os.h"
#include "engine/language_chooser.h"
#include "ui/backend.h"

namespace orv {

// Runs the setup on the given services; the language dialog is asked through
// the chooser.
[[noreturn]] void RunSetup(os::TOs os, TLanguageChooser& languageChooser);
// The program entry's form: the language dialog is a window of the GUI layer.
[[noreturn]] void RunSetup(os::TOs os, ui::TBackend& ui);

}  // namespace orv
