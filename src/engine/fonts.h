// Fonts: the font files the extraction put in place, recorded in the system's
// Fonts key, loaded for this logon and announced to the running programs.
#pragma once

#include <string>

namespace orv {

// The Fonts key under the local machine: the NT family keeps it below
// "Windows NT", the 9x family below "Windows".
std::string FontsKey(int versionClass);

// What the Fonts key records for a font file: its name alone when it lies in
// the fonts folder itself, where the system looks for bare names, and its
// full path anywhere else.
std::string FontRegistryData(const std::string& fontFile, const std::string& fontsFolder);

}  // namespace orv
