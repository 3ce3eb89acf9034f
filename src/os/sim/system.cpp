/*
 * Implements the simulated system services that keep state: a window list whose close requests are
 * recorded and may drop windows, short aliases resolved one path component at a time against the
 * simulated file system, shell display names, and a folder dialog and shell open that only record
 * their calls. Resolve underlies both LongFileName and DisplayName.
 */
#include "os/sim/system.h"

#include <algorithm>

#include "os/sim/sim.h"
#include "base/text.h"

namespace orv::sim {

std::vector<os::TTopWindow> TSimSystem::TopLevelWindows() {
  std::vector<os::TTopWindow> list;
  for (const auto& window : windows) list.push_back({window.handle, window.title, window.ours});
  return list;
}

void TSimSystem::PostCloseRequest(os::TWindow window) {
  closeRequests.push_back(window);
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [window](const TSimWindow& w) { return w.handle == window; });
  // A window that is not listed, or not set to close, stays; the request is recorded either way.
  if (found != windows.end() && found->closesWhenAsked) windows.erase(found);
}

void TSimSystem::AddShortName(const std::string& longPath, const std::string& alias) {
  const auto slash = longPath.find_last_of('\\');
  // Example: AddShortName("C:\Program Files", "PROGRA~1") stores "C:\PROGRA~1" -> "Program Files",
  // so only the last component gets the alias.
  shortNames_[UpperAscii(longPath.substr(0, slash) + "\\" + alias)] = longPath.substr(slash + 1);
}

// The path with each short alias replaced by the long name it stands for.
std::string TSimSystem::Resolve(const std::string& path) const {
  // Each prefix built so far plus the next component is looked up upper-cased. For
  // "C:\progra~1\x", "C:" stays, "C:\PROGRA~1" becomes "C:\Program Files", and the result is
  // "C:\Program Files\x".
  std::string resolved;
  size_t start = 0;
  // The <= lets a trailing backslash end with one empty component, so it is kept.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string candidate = resolved + path.substr(start, end - start);
    const auto found = shortNames_.find(UpperAscii(candidate));
    resolved = found == shortNames_.end() ? candidate : resolved + found->second;
    if (end < path.size()) resolved += '\\';
    start = end + 1;
  }
  return resolved;
}

bool TSimSystem::LongFileName(const std::string& path, std::string& name) {
  // Wildcards fail before any lookup.
  if (path.find_first_of("*?") != std::string::npos) return false;
  const std::string resolved = Resolve(path);
  if (!files_.FileExists(resolved) && !files_.FolderExists(resolved)) return false;
  // The name is the final component of the host path the resolved path maps to.
  name = files_.HostPath(resolved).filename().string();
  return true;
}

std::string TSimSystem::DisplayName(const std::string& path) {
  const std::string resolved = Resolve(path);
  // The key is the resolved path upper-cased, so an alias or any letter case finds the same entry.
  const auto found = displayNames.find(UpperAscii(resolved));
  if (found != displayNames.end()) return found->second;
  std::string name;
  return LongFileName(path, name) ? name : std::string();
}

bool TSimSystem::BrowseForFolder(os::TWindow owner, const std::string& prompt, std::string& folder) {
  // The folder recorded is the one the dialog opened on, before the answer replaces it.
  browseCalls.push_back({owner, prompt, folder});
  if (browseAnswers.empty()) return false;
  folder = browseAnswers.front();
  browseAnswers.pop_front();
  return true;
}

bool TSimSystem::ShellOpen(os::TWindow owner, const std::string& target) {
  shellOpened.push_back(target);
  return true;
}

}  // namespace orv::sim
