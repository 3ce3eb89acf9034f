// Reading a work file whole for the windows that show it (a document, a
// picture): a missing, empty or unreadable file reads as empty, and so does
// one too large to be anything the package put there.
#pragma once

#include <string>

#include "os/os.h"

namespace orv {

std::string ReadShownFile(os::TFileSystem& files, const std::string& path);

}  // namespace orv
