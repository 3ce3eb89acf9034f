// The text digest: the program's own hash of a text, used for the settings
// checksum and the installation password. The result has the input's length.
#pragma once

#include <string>

#include "format/settings.h"

namespace orv {

std::string TextDigest(const std::string& text);
// The digest of the decimal sum of every byte of settings 0 to 34 (up to
// setting::SingleBlock), which setting::Checksum must hold.
std::string SettingsChecksum(const TSettings& settings);

}  // namespace orv
