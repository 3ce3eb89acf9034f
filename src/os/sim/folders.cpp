// The simulated machine's names and folders: special folders by CSIDL number
// and the short forms of paths.
#include "os/sim/sim.h"
#include "os/sim/system.h"
#include "base/text.h"

namespace orv::sim {

std::map<int, std::string> DefaultSpecialFolders() {
  return {
      {0, "C:\\Users\\user\\Desktop"},
      {2, "C:\\Users\\user\\Start Menu\\Programs"},
      {5, "C:\\Users\\user\\Documents"},
      {6, "C:\\Users\\user\\Favorites"},
      {7, "C:\\Users\\user\\Start Menu\\Programs\\Startup"},
      {9, "C:\\Users\\user\\SendTo"},
      {11, "C:\\Users\\user\\Start Menu"},
      {20, "C:\\Windows\\Fonts"},
      {21, "C:\\Users\\user\\Templates"},
      {22, "C:\\ProgramData\\Start Menu"},
      {23, "C:\\ProgramData\\Start Menu\\Programs"},
      {24, "C:\\ProgramData\\Start Menu\\Programs\\Startup"},
      {25, "C:\\Users\\Public\\Desktop"},
      {26, "C:\\Users\\user\\AppData\\Roaming"},
      {31, "C:\\Users\\Public\\Favorites"},
      {35, "C:\\ProgramData"},
      {38, "C:\\Program Files"},
      {40, "C:\\Users\\user"},
      {43, "C:\\Program Files\\Common Files"},
      {45, "C:\\ProgramData\\Templates"},
      {46, "C:\\Users\\Public\\Documents"},
  };
}

std::string TSimSystem::SpecialFolder(int csidl) {
  const auto found = specialFolders.find(csidl);
  return found == specialFolders.end() ? std::string() : found->second;
}

// The alias of the entry called name inside the folder longFolder, or the
// name itself when it has none.
std::string TSimSystem::ShortNameOf(const std::string& longFolder, const std::string& name) const {
  const std::string prefix = UpperAscii(longFolder) + "\\";
  for (const auto& [key, longName] : shortNames_) {
    const bool inFolder = key.compare(0, prefix.size(), prefix) == 0 &&
                          key.find('\\', prefix.size()) == std::string::npos;
    if (inFolder && UpperAscii(longName) == UpperAscii(name)) return key.substr(prefix.size());
  }
  return name;
}

// Every component replaced by its alias where it has one.
std::string TSimSystem::ShortPathName(const std::string& path) {
  const std::string resolved = Resolve(path);
  if (!files_.FileExists(resolved) && !files_.FolderExists(resolved)) return {};
  std::string longFolder, shortForm;
  size_t start = 0;
  while (start < resolved.size()) {
    size_t end = resolved.find('\\', start);
    if (end == std::string::npos) end = resolved.size();
    const std::string name = resolved.substr(start, end - start);
    shortForm += start == 0 ? name : ShortNameOf(longFolder, name);
    longFolder += (start == 0 ? "" : "\\") + name;
    if (end < resolved.size()) shortForm += '\\';
    start = end + 1;
  }
  // GetShortPathNameA with a 260-character buffer.
  return shortForm.size() < 260 ? shortForm : std::string();
}

}  // namespace orv::sim
