// The extraction step: every file of the package to its target, from the one
// file-data block or from per-file blocks across disks, with the replace
// decision, times, attributes and the installed-files list. Each file's
// outcome goes to the install log.
#pragma once

#include "os/os.h"

namespace orv {

struct TSetupState;
class TProgress;
class TInstalledFiles;

// Returns the number of files that failed. Damaged file data ends the
// program through the corrupt-package exit, a cancelled insert-disk prompt
// with exit code 1; neither leaves a half-written file behind. owner owns the
// insert-disk prompts.
int ExtractFiles(TSetupState& state, TProgress& progress, TInstalledFiles& installed, os::TWindow owner);

}  // namespace orv
