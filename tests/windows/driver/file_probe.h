// Watching files another process writes and deletes: the probe holds each
// file open with full sharing before the other process runs, so that it can
// still read what was written after the file has been deleted.
#pragma once

#include <string>
#include <vector>

namespace orv::drive {

// Opens (creating where missing) every path, prints {"ready":true}, then
// answers each "dump" line on standard input with one line per file
// {"path","size","hex"} read from the start, until "quit" or the end of input.
// Returns the exit code.
int ProbeFiles(const std::vector<std::string>& paths);

}  // namespace orv::drive
