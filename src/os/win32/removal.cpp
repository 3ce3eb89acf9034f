/*
 * Undoes installed changes through Win32: it deletes registry values and empty keys, unregisters
 * components in a child process, removes INI keys, unloads fonts and marks files for deletion at
 * restart. A registry key or value that is already gone reports success or Missing rather than
 * failure, so the removal can run again over what is partly removed.
 */
#include "os/win32/removal.h"

#include <objbase.h>

#include "base/win32/windows_api.h"
#include "os/win32/components.h"
#include "os/win32/handle.h"

namespace orv::win32 {

namespace {

HKEY Root(os::TRegRoot root) { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(root)); }

}  // namespace

bool TWin32Removal::DeleteRegistryValue(os::TRegRoot root, const std::string& key, const std::string& name) {
  if (!os::IsPredefinedRoot(root)) return false;
  HKEY opened = nullptr;
  const LONG open = RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &opened);
  // A key that is not there holds no value to delete, which is the goal.
  if (open == ERROR_FILE_NOT_FOUND) return true;
  if (open != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueA(opened, name.c_str());
  RegCloseKey(opened);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

os::TKeyRemoval TWin32Removal::RemoveEmptyKey(os::TRegRoot root, const std::string& key) {
  // An empty path would name the root itself.
  if (!os::IsPredefinedRoot(root) || key.empty()) return os::TKeyRemoval::Failed;
  HKEY opened = nullptr;
  const LONG open = RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_QUERY_VALUE, &opened);
  if (open == ERROR_FILE_NOT_FOUND) return os::TKeyRemoval::Missing;
  if (open != ERROR_SUCCESS) return os::TKeyRemoval::Failed;
  DWORD subkeys = 0, values = 0;
  // Only the counts of subkeys and values are read. The key is closed before the delete, which
  // goes through the root and the path.
  const LONG info = RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                     nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  if (info != ERROR_SUCCESS) return os::TKeyRemoval::Failed;
  if (subkeys || values) return os::TKeyRemoval::NotEmpty;
  // RegDeleteKey removes only a key without subkeys, so a subkey made in the
  // meantime keeps it.
  return RegDeleteKeyA(Root(root), key.c_str()) == ERROR_SUCCESS ? os::TKeyRemoval::Removed
                                                                  : os::TKeyRemoval::Failed;
}

os::TComponentOutcome TWin32Removal::UnregisterComponent(const std::string& path,
                                                         const std::function<void()>& whileWaiting) {
  return RunServerChild(kUnregisterSwitch, path, whileWaiting, nullptr);
}

bool TWin32Removal::DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str())) return false;
  // Four bytes show whether the section still has an entry, because the call returns 0 only when
  // it copied nothing.
  char buffer[4] = {};
  if (GetPrivateProfileSectionA(section.c_str(), buffer, sizeof buffer, file.c_str()) == 0)
    WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // flushes the system's cache
  return true;
}

bool TWin32Removal::UnloadFontResource(const std::string& file) { return RemoveFontResourceA(file.c_str()) != 0; }

bool TWin32Removal::DeleteAtRestart(const std::string& path) {
  // A null destination with the delay flag removes the file when the system next starts.
  return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

uint32_t TWin32Removal::LinkAttributes(const std::string& path) {
  // GetFileAttributes does not follow a link at the end of the path: a
  // junction reports itself with its reparse bit.
  return GetFileAttributesA(path.c_str());
}

}  // namespace orv::win32
