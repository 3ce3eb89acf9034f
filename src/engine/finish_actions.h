// The finish actions of the end step: after the installation, hides the
// setup's windows, performs the finish options the wizard's controls ask for
// (launch, readme, web site) and restarts the computer when the user chose
// to. Ending the program is the caller's.
#pragma once

#include <string>

#include "os/os.h"

namespace orv {

struct TRunContext;
class TWizardChoices;

void RunFinishActions(TRunContext& state, const TWizardChoices& wizard);

// The command line that starts the launch target: its program's path quoted
// when it holds blanks, its arguments after it as they stand.
std::string LaunchCommandLine(os::TFileSystem& files, const std::string& target);

}  // namespace orv
