// The installation run: the settings checksum and the file data check before
// anything changes, then every step that changes the machine in its fixed
// order with its status text and progress steps, the work folder cleanup, and
// the hand-over to the wizard's next page or, in silent mode, the end.
#pragma once

namespace orv {

struct TSetupState;
class TInstallPage;

// page is the wizard's installing page; null when no wizard is on screen.
// In silent mode the run ends the program: exit code 0, or 4 when any item
// failed (the install log names them).
void RunInstallation(TSetupState& state, TInstallPage* page);

// The silent installation: the destination is the default folder as the
// hidden wizard's destination edit would hold it, and the run ends the
// program.
[[noreturn]] void RunSilentInstallation(TSetupState& state);

}  // namespace orv
