// <windows.h> for the Win32 layer. The OS layer's own operations are called
// DeleteFile and MessageBox, which <windows.h> would rename through its A/W
// macros; every Win32 unit includes the system header through this one so
// that the names mean the same thing everywhere.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#undef DeleteFile
#undef MessageBox

namespace orv::win32 {

// A path in UTF-16, converted from the ANSI code page the rest of the layer
// speaks, for the calls that take wide strings only.
inline std::vector<wchar_t> WidePath(const std::string& path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
  return wide;
}

}  // namespace orv::win32
