// The long form of a path given on the command line ("/P="), so that a short
// (8.3) name typed by an administrator names the same folder in its long form.
#pragma once

#include <string>

#include "os/os.h"

namespace orv {

// Replaces each leading component that exists by its long file-system name,
// from the first one on and as long as they exist; a drive ("C:") stays as
// typed, and the components from the first missing one on are kept as given,
// so the last given component is always there. File-system names, not the
// names the shell displays: those may be translated and name no real folder.
std::string LongFormOfPath(os::TSystem& system, const std::string& path);

}  // namespace orv
