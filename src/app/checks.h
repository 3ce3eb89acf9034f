// The start-up checks the package can switch on: the Windows version, the
// administrator, the .NET Framework version, and other windows to close.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

struct TSetupState;

// Whether the class's bit is set in the allowed mask (its low 16 bits).
bool VersionClassAllowed(int32_t mask, int versionClass);

// Whether the installed .NET Framework versions meet the required one: with
// newer ones allowed, when the highest installed version is at least the
// required one; otherwise when the highest installed version is exactly the
// required one, as packages built for one runtime expect. No version at all
// counts as version 0.
bool DotNetRequirementMet(double required, const std::vector<double>& installed,
                          bool newerSatisfies);

// Runs the checks in order. A failed version, administrator or .NET check
// shows its message (the version message not in silent mode) and ends the
// process (refused) after the work folder cleanup; otherwise returns.
void RunStartupChecks(TSetupState& state);

}  // namespace orv
