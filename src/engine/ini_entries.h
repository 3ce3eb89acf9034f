// INI entries: the step that writes the package's values into INI files
// through the system's profile strings.
#pragma once

#include <string>

#include "os/os.h"

namespace orv {

enum class TIniWrite { Written, KeptExisting, NotWritten };

// Writes one value, creating the file's folder first. Without overwriting, a
// key that already holds a non-empty text keeps it; an empty one is filled.
TIniWrite WriteIniEntry(os::TOs& os, const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value, bool overwrite);

}  // namespace orv
