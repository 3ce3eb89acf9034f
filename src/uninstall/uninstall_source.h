// Where the uninstaller learns what to remove: the trailer at the end of its
// own program file leads to the uninstall log; a program without a trailer
// looks for the log beside itself under its own name with ".ini".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/stream.h"
#include "format/uninstall_log_reader.h"
#include "os/os.h"

namespace orv {

struct TUninstallSource {
  std::vector<uint8_t> headerImage;  // empty when the package has none
  std::string logPath;
  TUninstallLog log;
  std::string installFolder;  // line 18 of [s], ending with a backslash
};

enum class TSourceResult {
  Loaded,
  TrailerDamaged,
  LogMissing,
  LogDamaged,
};

// Where the program image of a Windows executable ends: the end of its last
// section's data. -1 when the bytes are not such an executable.
int64_t ExecutableImageEnd(TStream& file);

// Reads the trailer from the program file (the running copy of it, which
// holds the same bytes) and the log it names. programPath is the installed
// program's path, beside which a log without a trailer lies. problem names
// what went wrong, for the message and the install log.
TSourceResult LoadUninstallSource(os::TFileSystem& files, TStream& program, const std::string& programPath,
                                  TUninstallSource& out, std::string& problem);

}  // namespace orv
