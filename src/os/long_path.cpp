/*
 * Rebuilds a backslash-separated path, replacing each component with the long name the system
 * reports for the path so far. Empty parts, dots and a leading drive are kept as they are. Once a
 * lookup fails, that part and every later one are copied unchanged.
 */
#include "os/long_path.h"

#include <vector>

namespace orv {

namespace {

std::vector<std::string> SplitAtBackslashes(const std::string& path) {
  // Starts with one empty part, so "\a\" splits into "", "a" and "".
  std::vector<std::string> parts(1);
  for (char c : path) {
    if (c == '\\') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

bool IsDrive(const std::string& component) { return component.size() == 2 && component[1] == ':'; }

// Components that name no entry of their own: kept, and the ones after them
// are still looked up.
bool IsPassThrough(const std::string& component, size_t index) {
  return component.empty() || component == "." || component == ".." ||
         (index == 0 && IsDrive(component));
}

}  // namespace

std::string LongFormOfPath(os::TSystem& system, const std::string& path) {
  const auto parts = SplitAtBackslashes(path);
  std::string result;
  bool converting = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '\\';
    const std::string& part = parts[i];
    if (!converting || IsPassThrough(part, i)) {
      result += part;
      continue;
    }
    std::string name;
    // Looks up the prefix built so far, already converted, with the original part appended.
    converting = system.LongFileName(result + part, name);
    result += converting ? name : part;
  }
  return result;
}

}  // namespace orv
