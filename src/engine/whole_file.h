// Files the uninstaller depends on, written so that they are never left half
// written: the new content goes to a temporary file beside the target, which
// replaces the target in one move once it is complete. Until then, and after
// any failure, the old file stands as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/os.h"

namespace orv {

// Replaces (or creates) the file with the bytes.
bool ReplaceWholeFile(os::TFileSystem& files, const std::string& path, const std::string& bytes);

// Appends the bytes to the file, which is created holding them alone when it
// does not exist. The old content is copied in pieces, with pump called
// between them.
bool AppendWhole(os::TFileSystem& files, const std::string& path, const std::vector<uint8_t>& bytes,
                 const std::function<void()>& pump);

}  // namespace orv
