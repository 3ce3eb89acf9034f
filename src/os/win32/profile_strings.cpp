// INI entries through the system's profile-string functions.
#include "os/win32/system_changes.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {
// The longest text read back; longer ones come back cut, which is enough to
// tell an empty key from a filled one.
constexpr DWORD kProfileBufferSize = 4096;
}  // namespace

std::string TWin32SystemChanges::ReadProfileText(const std::string& file, const std::string& section,
                                                   const std::string& key) {
  char buffer[kProfileBufferSize] = {};
  const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer,
                                                kProfileBufferSize, file.c_str());
  return std::string(buffer, length);
}

bool TWin32SystemChanges::WriteProfileText(const std::string& file, const std::string& section,
                                             const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

}  // namespace orv::win32
