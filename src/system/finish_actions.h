// The end step: after the installation, hides the setup's windows, performs
// the finish options the wizard's controls ask for (launch, readme, web
// site), restarts the computer when the user chose to, and ends the program.
#pragma once

#include <string>

#include "os/os.h"

namespace orv {

struct TSetupState;
class TWizardChoices;

// Ends the program with the exit code the installation earned.
[[noreturn]] void RunEndStep(TSetupState& state, const TWizardChoices& wizard, int exitCode);

// The command line that starts the launch target: the target as it stands,
// quoted when the whole of it names an existing file with blanks in its path.
std::string LaunchCommandLine(os::TFileSystem& files, const std::string& target);

}  // namespace orv
