/*
 * Finds other top-level windows by title and asks them to close, comparing titles after ASCII
 * upper-casing. CloseWindowsTitled runs passes over a fresh window list from the system; in each
 * pass FindWindowToClose picks one window, which gets a posted close request and a log line. The
 * passes stop when nothing is found, when the same window is found twice in a row, or after
 * kMaxPasses.
 */
#include "app/close_windows.h"

#include <cstdio>

#include "base/install_log.h"
#include "base/text.h"

namespace orv {

namespace {

// A bound on the passes, so that windows that keep appearing under the title
// cannot hold the start-up forever.
constexpr int kMaxPasses = 256;

// The loop never breaks early, so when several windows match, the last one in the list wins.
os::TWindow FindByPart(const std::vector<os::TTopWindow>& windows, const std::string& upperTitle) {
  os::TWindow found = 0;
  for (const auto& window : windows) {
    const std::string title = UpperAscii(window.title);
    if (!window.ours && !title.empty() && title.find(upperTitle) != std::string::npos &&
        title.find("ORVANTA") == std::string::npos)
      found = window.handle;
  }
  return found;
}

// Returns on the first match, unlike FindByPart.
os::TWindow FindExact(const std::vector<os::TTopWindow>& windows, const std::string& upperTitle) {
  for (const auto& window : windows)
    if (!window.ours && UpperAscii(window.title) == upperTitle) return window.handle;
  return 0;
}

// Handle 0x1A2B gives "0x1A2B"; the 24 characters hold any 64-bit value.
std::string Hex(os::TWindow window) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(window));
  return text;
}

}  // namespace

os::TWindow FindWindowToClose(const std::vector<os::TTopWindow>& windows, const std::string& title,
                              bool partMatch) {
  if (title.empty()) return 0;
  const std::string upper = UpperAscii(title);
  return partMatch ? FindByPart(windows, upper) : FindExact(windows, upper);
}

std::vector<os::TWindow> CloseWindowsTitled(os::TSystem& system, const std::string& title,
                                            bool partMatch, TInstallLog& log) {
  std::vector<os::TWindow> asked;
  os::TWindow previous = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const os::TWindow window = FindWindowToClose(system.TopLevelWindows(), title, partMatch);
    // A close request is only posted, not waited for, so a window that ignores it turns up again;
    // stopping on the same handle keeps the loop from re-posting to it for all kMaxPasses.
    if (window == 0 || window == previous) break;
    log.Write("close windows: asking window ", Hex(window), " to close");
    system.PostCloseRequest(window);
    asked.push_back(window);
    previous = window;
  }
  return asked;
}

}  // namespace orv
