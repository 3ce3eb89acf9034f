// The .NET Framework versions a machine has, as its policy key lists them, and
// the decimal reading shared by those names and the required version.
#pragma once

#include <string>
#include <vector>

#include "os/os.h"

namespace orv {

// Reads a decimal number: an optional leading "-", then digits with one
// decimal point; a second point ends the reading, any other character is
// passed over, and "E" or "e" followed by an integer scales by that power of
// ten and ends the reading. No digits read as 0.
double ReadDecimal(const std::string& text);

// The versions named by the subkeys of the framework's policy key under
// HKEY_LOCAL_MACHINE ("SOFTWARE\Microsoft\.NETFramework\policy") that begin
// with "v" (either case) and contain a "."; the key is only read. Empty when
// the key is missing.
std::vector<double> InstalledDotNetVersions(os::TRegistry& registry);

}  // namespace orv
