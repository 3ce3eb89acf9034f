// Closing other programs' windows by title before the installation, so that a
// running copy of the product lets go of its files.
#pragma once

#include <string>
#include <vector>

#include "os/os.h"

namespace orv {

class TInstallLog;

// The window one pass asks to close, or 0. With part-matching: the last window
// in the system's order whose upper-cased title is not empty, contains the
// upper-cased search title and does not contain "ORVANTA" (the builder's own
// windows are never closed). Otherwise: the first window whose title equals
// the search title, ignoring the letter case of A to Z. Windows of this
// process are never candidates, and an empty search title finds nothing (it
// would address some other program's untitled window).
os::TWindow FindWindowToClose(const std::vector<os::TTopWindow>& windows, const std::string& title,
                              bool partMatch);

// Repeats passes, each posting a close request to the window found, until a
// pass finds none or finds the same window as the pass before; returns the
// windows asked.
std::vector<os::TWindow> CloseWindowsTitled(os::TSystem& system, const std::string& title,
                                            bool partMatch, TInstallLog& log);

}  // namespace orv
