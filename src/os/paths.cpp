/*
 * Path helpers on backslash-separated strings: joining a folder and a name, splitting a path at
 * its last backslash, and creating a whole folder chain through TFileSystem, parents first by
 * recursion.
 */
#include "os/os.h"

namespace orv::os {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CreateFolders(TFileSystem& files, const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  if (folder.empty() || files.FolderExists(folder)) return true;
  // A bare drive ("C:") always exists as far as we are concerned.
  if (folder.size() == 2 && folder[1] == ':') return true;
  const auto slash = folder.find_last_of('\\');
  // Each missing parent is made first; the result of that call is ignored, since the CreateFolder
  // below fails anyway when a parent is missing. slash > 0 stops a rooted path like "\a" from
  // recursing on "".
  if (slash != std::string::npos && slash > 0) CreateFolders(files, folder.substr(0, slash));
  // A folder that exists after a failed CreateFolder, made meanwhile by someone else, still counts
  // as success.
  return files.CreateFolder(folder) || files.FolderExists(folder);
}

}  // namespace orv::os
