// The program: the start-up sequence, then (in later stages) the wizard or the
// silent installation. Every end goes through the OS layer's EndProcess.
#pragma once

#include "os/os.h"

namespace orv {

[[noreturn]] void RunSetup(os::TOs os);

}  // namespace orv
