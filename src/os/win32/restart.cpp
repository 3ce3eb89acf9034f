// The restart: the shutdown privilege enabled in the process's token, then
// the system asked to restart, closing programs by force.
#include "os/win32/system_changes.h"
#include "os/win32/handle.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {

bool TWin32SystemChanges::EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  const THandle owner(token);
  TOKEN_PRIVILEGES privileges{};
  if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) return false;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  TOKEN_PRIVILEGES previous{};
  DWORD previousSize = sizeof previous;
  // The call succeeds even when the token lacks the privilege; only the last
  // error tells whether it was really enabled.
  if (!AdjustTokenPrivileges(token, FALSE, &privileges, sizeof previous, &previous, &previousSize)) return false;
  return GetLastError() == ERROR_SUCCESS;
}

bool TWin32SystemChanges::Restart() { return ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0) != FALSE; }

}  // namespace orv::win32
