// The registry variables of the setup record: each one a value read from the
// registry at start-up, or its default text when the registry has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/os.h"
#include "format/setup_record.h"

namespace orv {

class TInstallLog;

// The text of a registry variable: the named value when it is a string
// (REG_SZ, up to its first 0 byte) and not empty, else the default. Keys are
// opened for reading only, so nothing is created and a standard user reads
// machine-wide keys as well as an administrator.
std::string ResolveRegistryVariable(os::TRegistry& registry, int32_t root, const std::string& keyPath,
                                    const std::string& valueName, const std::string& defaultText);

// Every variable of the list, in order; variables past the end of a short
// record are left out (they read as empty texts), so that a damaged count
// cannot send the start-up through billions of empty entries.
std::vector<std::string> ResolveRegistryVariables(os::TRegistry& registry, const TEntryList& list,
                                                  TInstallLog& log);

// A REG_SZ value's text up to its first 0 byte; empty for any other type.
std::string StringValueText(const os::TRegValue& value);

}  // namespace orv
