// Commands: the programs and documents the package starts before the files
// are extracted or after everything else, each waited for when it asks.
#pragma once

#include <string>

#include "os/os.h"

namespace orv {

struct TRunContext;
struct TCommandEntry;

// The text up to and including the last backslash, slash or colon; empty
// when there is none.
std::string FolderPart(const std::string& path);

// The execute record of a command entry, its texts expanded.
os::TExecuteRequest CommandRequest(TRunContext& state, const TCommandEntry& command);

}  // namespace orv
