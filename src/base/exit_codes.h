// The process exit codes, the one place that defines them. Deployment tools
// read them, so their values never change.
#pragma once

namespace orv {

enum TExitCode : int {
  kExitFinished = 0,        // the installation finished (also test mode)
  kExitCancelled = 1,       // the user cancelled: language dialog, cancel confirmation, disk prompt
  kExitCorrupt = 2,         // the package is damaged
  kExitRefused = 3,         // a start-up check refused the installation
  kExitItemsFailed = 4,     // the installation finished, but some items failed
  kExitInternal = 5,        // the program itself failed: out of memory, a thread or window it could not make
  kExitRestartDue = 3010,   // finished, and the restart the package asks for is still to come
};

}  // namespace orv
