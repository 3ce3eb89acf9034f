// The installation run: the settings checksum and the file data check before
// anything changes, then every step that changes the machine in its fixed
// order with its status text and progress steps, and the work folder cleanup.
// The run returns how it ended; what follows (the next page, the end of the
// program) is its caller's to decide.
#pragma once

namespace orv {

struct TRunContext;
class TInstallPage;

enum class TRunOutcome {
  Finished,     // every item went in
  ItemsFailed,  // finished, but some items failed (the install log names them)
  Damaged,      // the package is damaged; nothing was changed after the damage was found
  Cancelled,    // the user cancelled: an insert-disk prompt, or the installing page's Cancel
};

struct TRunResult {
  TRunOutcome outcome = TRunOutcome::Finished;
  int failedItems = 0;
};

// The exit code a run earns: 0, 4, 2 or 1.
int ExitCodeOf(const TRunResult& result);

// page is the wizard's installing page; null when no wizard is on screen.
// After Finished and ItemsFailed the work folder is gone; after Damaged and
// Cancelled it is left for the caller's cleanup.
TRunResult RunInstallation(TRunContext& state, TInstallPage* page);

// Sets the destination to the default folder, as the hidden wizard's
// destination edit would hold it, for an installation with no wizard.
void UseDefaultDestination(TRunContext& state);

}  // namespace orv
