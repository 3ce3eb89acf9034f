// Names and folders as Win32 gives them: special folders through the shell,
// short forms of paths, the user's and the computer's names.
#include "os/win32/system.h"

#include "base/win32/windows_api.h"

#include <shlobj.h>

namespace orv::win32 {

namespace {

// The buffers the names are read into: 256 characters and the final 0.
constexpr DWORD kNameBuffer = 257;
// SHGetPathFromIDListA writes at most MAX_PATH characters; the buffer is
// larger so that a system that writes more cannot overrun it.
constexpr size_t kFolderBuffer = 1001;

}  // namespace

std::string TWin32System::ShortPathName(const std::string& path) {
  char buffer[MAX_PATH] = {};
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(buffer, length);
}

std::string TWin32System::UserName() {
  char buffer[kNameBuffer] = {};
  DWORD size = kNameBuffer;
  if (!GetUserNameA(buffer, &size)) return {};
  return std::string(buffer);
}

std::string TWin32System::ComputerName() {
  char buffer[kNameBuffer] = {};
  DWORD size = kNameBuffer;
  if (!GetComputerNameA(buffer, &size)) return {};
  return std::string(buffer);
}

std::string TWin32System::SpecialFolder(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr) return {};
  char buffer[kFolderBuffer] = {};
  const BOOL found = SHGetPathFromIDListA(list, buffer);
  CoTaskMemFree(list);
  return found ? std::string(buffer) : std::string();
}

}  // namespace orv::win32
