#include "os/sim/system.h"

#include <algorithm>

#include "os/sim/sim.h"

namespace orv::sim {

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::vector<os::TTopWindow> TSimSystem::TopLevelWindows() {
  std::vector<os::TTopWindow> list;
  for (const auto& window : windows) list.push_back({window.handle, window.title, window.ours});
  return list;
}

void TSimSystem::PostCloseRequest(os::TWindow window) {
  closeRequests.push_back(window);
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [window](const TSimWindow& w) { return w.handle == window; });
  if (found != windows.end() && found->closesWhenAsked) windows.erase(found);
}

// The path with its short aliases replaced by the long paths they stand for.
std::string TSimSystem::Resolve(const std::string& path) const {
  const std::string upper = Upper(path);
  // Longest alias first, so that a nested alias wins over its parent's.
  for (auto it = shortNames.rbegin(); it != shortNames.rend(); ++it) {
    const auto& [alias, longPath] = *it;
    const bool prefix = upper.compare(0, alias.size(), alias) == 0 &&
                        (upper.size() == alias.size() || upper[alias.size()] == '\\');
    if (prefix) return longPath + path.substr(alias.size());
  }
  return path;
}

bool TSimSystem::LongFileName(const std::string& path, std::string& name) {
  if (path.find_first_of("*?") != std::string::npos) return false;
  const std::string resolved = Resolve(path);
  if (!files_.FileExists(resolved) && !files_.FolderExists(resolved)) return false;
  name = files_.HostPath(resolved).filename().string();
  return true;
}

std::string TSimSystem::DisplayName(const std::string& path) {
  const std::string resolved = Resolve(path);
  const auto found = displayNames.find(Upper(resolved));
  if (found != displayNames.end()) return found->second;
  std::string name;
  return LongFileName(path, name) ? name : std::string();
}

bool TSimSystem::ShellOpen(os::TWindow owner, const std::string& target) {
  shellOpened.push_back(target);
  return true;
}

}  // namespace orv::sim
