/*
 * Classifies a destination text as a drive path or a network path and finds its volume root and
 * display name. It then walks up to the nearest folder that exists and asks the free space there
 * for the destination page's checks.
 */
#include "engine/free_space.h"

#include "base/text.h"

namespace orv {

namespace {

// Three characters is the length of a bare drive root such as X:\.
constexpr size_t kShortestUsable = 3;

bool IsNetworkPath(const std::string& path) { return path.rfind("\\\\", 0) == 0; }

// Only the colon and the backslash are checked; the first character is taken as the drive letter,
// whatever it is.
bool IsDrivePath(const std::string& path) { return path.size() >= 3 && path[1] == ':' && path[2] == '\\'; }

// "\\server\share\" from a network path; as much of it as the text has.
std::string ShareRoot(const std::string& path) {
  size_t end = 2;
  for (int part = 0; part < 2 && end < path.size(); ++part) {
    const size_t slash = path.find('\\', end);
    end = slash == std::string::npos ? path.size() : slash + 1;
  }
  std::string root = path.substr(0, end);
  if (root.back() != '\\') root += '\\';
  return root;
}

std::string WithoutTrailingBackslashes(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

bool IsAbsoluteDestination(const std::string& destination) {
  return IsDrivePath(destination) || (IsNetworkPath(destination) && destination.size() > 2);
}

TVolume VolumeOf(const std::string& destination) {
  if (IsNetworkPath(destination)) {
    const std::string root = ShareRoot(destination);
    return {root, root.substr(0, root.size() - 1)};
  }
  const std::string letter = UpperAscii(destination.substr(0, 1));
  return {destination.substr(0, 1) + ":\\", letter};
}

std::string NearestExistingFolder(os::TFileSystem& files, const std::string& destination) {
  const TVolume volume = VolumeOf(destination);
  if (IsDrivePath(destination) || IsNetworkPath(destination)) {
    std::string folder = WithoutTrailingBackslashes(destination);
    while (folder.size() >= volume.root.size()) {
      if (files.FolderExists(folder)) return folder;
      folder = WithoutTrailingBackslashes(os::FolderOf(folder));
    }
  }
  return files.FolderExists(volume.root) ? volume.root : std::string();
}

bool DestinationUsable(os::TFileSystem& files, const std::string& destination) {
  return destination.size() >= kShortestUsable && !NearestExistingFolder(files, destination).empty();
}

TSpaceCheck CheckFreeSpace(os::TFileSystem& files, const std::string& destination, int64_t required) {
  TSpaceCheck check;
  check.volume = VolumeOf(destination);
  // When nothing is needed, no volume is asked: enough stays true, free stays 0 and asked stays
  // empty.
  if (required <= 0) return check;
  check.asked = NearestExistingFolder(files, destination);
  // A folder that cannot be found or asked counts as no free space, so any positive need fails.
  if (check.asked.empty() || !files.FreeSpace(check.asked, check.free)) check.free = 0;
  check.enough = check.free >= required;
  return check;
}

}  // namespace orv
