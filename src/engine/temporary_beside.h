// The temporary file a target is written into before it takes the target's
// place: made new beside the target, never opened where something already
// stands.
#pragma once

#include <memory>
#include <string>

#include "os/os.h"

namespace orv {

// A new file "~setupN.tmp" in the folder (which ends with a backslash), open
// for writing; its path in path. A name held by a file that nobody has open
// is the leftover of an installation that was killed: it is removed and the
// name made new again. A name that stays taken (a folder, a file in use) is
// passed over for the next. nullptr when the folder takes no new file.
std::unique_ptr<os::TNewFile> CreateTemporaryBeside(os::TFileSystem& files, const std::string& folder,
                                                    uint32_t attributes, std::string& path);

}  // namespace orv
