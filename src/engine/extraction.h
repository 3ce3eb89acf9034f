// The extraction step: every file of the package to its target, from the one
// file-data block or from per-file blocks across disks, with the replace
// decision, times, attributes and the installed-files list. Each file's
// outcome goes to the install log.
#pragma once

#include "os/os.h"

namespace orv {

struct TRunContext;
class TProgress;
class TInstalledFiles;

// How a step that can be stopped ended.
enum class TStepEnd { Finished, Damaged, Cancelled };

struct TExtractionResult {
  TStepEnd end = TStepEnd::Finished;
  int failures = 0;  // files that failed
};

// Damaged file data, a cancelled insert-disk prompt and the user's cancel
// from the installing page stop the extraction; none leaves a half-written
// file behind. owner owns the insert-disk prompts.
TExtractionResult ExtractFiles(TRunContext& state, TProgress& progress, TInstalledFiles& installed,
                               os::TWindow owner);

}  // namespace orv
