/*
 * Creates a per-test folder under the system temporary folder, named from the process id and a
 * counter, and empties and removes it both before creating it and when the object is destroyed.
 * Two helpers read and write whole files in binary mode through the standard streams.
 */
#include "scratch_folder.h"

#include <fstream>
#include <iterator>

#include "base/win32/windows_api.h"

namespace orv::test {

namespace {

// The folder must end in a backslash, since names are appended to it directly. Subfolders are
// emptied first, and each file's attributes are reset to normal so that DeleteFileA does not
// refuse a read-only file. The folder itself goes last, once it is empty.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + name + "\\");
      } else {
        SetFileAttributesA((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA((folder + name).c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

TScratchFolder::TScratchFolder() {
  static int counter = 0;
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  path_ = std::string(temp) + "orvtest-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(counter++) + "\\";
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
}

TScratchFolder::~TScratchFolder() { RemoveTree(path_); }

void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace orv::test
