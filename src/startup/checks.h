// The start-up checks the package can switch on: the Windows version, the
// administrator, the .NET Framework version, and other windows to close.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

struct TSetupState;

// The Windows version class 0 to 8 of a GetVersion number: 0 Win32s, 1
// Windows 95, 2 Windows 98, 3 Windows ME, 4 NT 4.0 and earlier, 5 Windows
// 2000, 6 any NT 5.1 or above with minor version 1 (XP, 7), 7 other 5.x
// above 5.1 (Server 2003), 8 NT 6 or above with another minor version (Vista,
// 8, 10).
int WindowsVersionClass(uint32_t version);
// The class of the running system, computed once per run.
int VersionClass(TSetupState& state);

// Whether the class's bit is set in the allowed mask (its low 16 bits).
bool VersionClassAllowed(int32_t mask, int versionClass);

// Whether the installed .NET Framework versions meet the required one: with
// newer ones allowed, when the highest is at least the required one;
// otherwise when one of them is exactly the required one. Versions live side
// by side, so a newer one does not hide the one that is asked for. No
// version at all counts as version 0.
bool DotNetRequirementMet(double required, const std::vector<double>& installed,
                          bool newerSatisfies);

// Runs the checks in order. A failed version, administrator or .NET check
// shows its message (the version message not in silent mode) and ends the
// process (refused) after the work folder cleanup; otherwise returns.
void RunStartupChecks(TSetupState& state);

}  // namespace orv
