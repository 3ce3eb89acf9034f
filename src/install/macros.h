// Folder macros ("@$&%" and two digits) in texts of the package: every text
// that names a folder or path passes through ExpandMacros at its use.
#pragma once

#include <string>

namespace orv {

struct TSetupState;

// Replaces every folder macro of the text by its folder. The table of macro
// numbers arrives with the installation engine; until then a text is returned
// unchanged, and the callers already pass every expanded text through here.
std::string ExpandMacros(TSetupState& state, const std::string& text);

}  // namespace orv
