#include "os/win32/system.h"

#include "base/win32/windows_api.h"

#include <shellapi.h>

namespace orv::win32 {

namespace {

// Longest window title read, as the start-up compares titles.
constexpr int kTitleSize = 1024;

HWND AsHandle(os::TWindow window) { return reinterpret_cast<HWND>(window); }

// A token of the calling thread, or of the process when the thread has none.
HANDLE OpenQueryToken() {
  HANDLE token = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return token;
  if (GetLastError() != ERROR_NO_TOKEN) return nullptr;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ? token : nullptr;
}

// The token's groups, in a buffer as large as they need: a user of many
// groups (common in a domain) must not read as a non-administrator because a
// fixed buffer was too small.
std::vector<uint8_t> ReadTokenGroups(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, ::TokenGroups, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  if (size == 0 || !GetTokenInformation(token, ::TokenGroups, buffer.data(), size, &size)) return {};
  return buffer;
}

// Whether the groups list the Administrators group. Its attributes are not
// looked at: a member whose process runs without elevated rights holds the
// group for deny purposes only, and is still an administrator.
bool ListsAdministrators(const std::vector<uint8_t>& buffer) {
  if (buffer.empty()) return false;
  SID_IDENTIFIER_AUTHORITY ntAuthority = {SECURITY_NT_AUTHORITY};
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  bool found = false;
  for (DWORD i = 0; i < groups->GroupCount && !found; ++i)
    found = EqualSid(groups->Groups[i].Sid, administrators) != FALSE;
  FreeSid(administrators);
  return found;
}

struct TEnumeration {
  std::vector<os::TTopWindow> windows;
  DWORD process = 0;
  bool failed = false;
};

// Called by the system for each window: nothing may leave it as an exception.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
  auto& enumeration = *reinterpret_cast<TEnumeration*>(parameter);
  try {
    char title[kTitleSize] = {};
    const int length = GetWindowTextA(window, title, kTitleSize);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    enumeration.windows.push_back({reinterpret_cast<os::TWindow>(window),
                                   std::string(title, length > 0 ? static_cast<size_t>(length) : 0),
                                   owner == enumeration.process});
    return TRUE;
  } catch (...) {
    enumeration.failed = true;
    return FALSE;
  }
}

}  // namespace

uint32_t TWin32System::Version() { return GetVersion(); }

uint16_t TWin32System::UserLanguage() { return GetUserDefaultLangID(); }

bool TWin32System::IsAdministrator() {
  // The 9x family has no access control: every user may install.
  if (GetVersion() & 0x80000000u) return true;
  HANDLE token = OpenQueryToken();
  if (!token) return false;
  const auto groups = ReadTokenGroups(token);
  CloseHandle(token);
  return ListsAdministrators(groups);
}

std::vector<os::TTopWindow> TWin32System::TopLevelWindows() {
  TEnumeration enumeration;
  enumeration.process = GetCurrentProcessId();
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&enumeration));
  return enumeration.windows;
}

void TWin32System::PostCloseRequest(os::TWindow window) {
  PostMessageA(AsHandle(window), WM_CLOSE, 0, 0);
}

bool TWin32System::LongFileName(const std::string& path, std::string& name) {
  // A wildcard would make the search report some other entry's name.
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  name = found.cFileName;
  return true;
}

std::string TWin32System::DisplayName(const std::string& path) {
  SHFILEINFOA info{};
  if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) return {};
  return info.szDisplayName;
}

bool TWin32System::ShellOpen(os::TWindow owner, const std::string& target) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(AsHandle(owner), nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

os::TLocalTime TWin32System::LocalTime() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace orv::win32
