#include "file_checks.h"

#include "json_line.h"
#include "os/win32/handle.h"

#include <aclapi.h>
#include <sddl.h>

namespace orv::drive {

namespace {

std::string SidText(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

// TokenElevation (20) is known from Vista on; before, an administrator's
// token is always whole.
bool Elevated(HANDLE token) {
  DWORD elevated = 0, size = 0;
  if (GetTokenInformation(token, static_cast<TOKEN_INFORMATION_CLASS>(20), &elevated, sizeof elevated, &size))
    return elevated != 0;
  return true;
}

}  // namespace

int TryOpenForWriting(const std::string& path) {
  const win32::THandle file(CreateFileA(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
  const DWORD error = file.Valid() ? 0 : GetLastError();
  TJsonLine().Add("opened", file.Valid()).Add("error", static_cast<int64_t>(error)).Print();
  return 0;
}

int TryRename(const std::string& from, const std::string& to) {
  const bool renamed = MoveFileA(from.c_str(), to.c_str());
  const DWORD error = renamed ? 0 : GetLastError();
  TJsonLine().Add("renamed", renamed).Add("error", static_cast<int64_t>(error)).Print();
  return 0;
}

int PrintAccess(const std::string& path) {
  HANDLE rawToken = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken);
  const win32::THandle token(rawToken);
  char user[256];
  DWORD size = 0;
  const bool known = GetTokenInformation(token.Get(), TokenUser, user, sizeof user, &size);
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  BOOL member = FALSE;
  if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                               &administrators)) {
    CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
  }
  TJsonLine()
      .Add("user", known ? SidText(reinterpret_cast<TOKEN_USER*>(user)->User.Sid) : std::string("?"))
      .Add("administrator", member != FALSE)
      .Add("elevated", Elevated(token.Get()))
      .Print();
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return 1;
  for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) continue;
    const auto* header = static_cast<ACE_HEADER*>(ace);
    // Allowing and denying entries share their layout up to the SID.
    const auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    TJsonLine()
        .Add("sid", SidText(const_cast<DWORD*>(&entry->SidStart)))
        .Add("allow", header->AceType == ACCESS_ALLOWED_ACE_TYPE)
        .Add("mask", static_cast<int64_t>(entry->Mask))
        .Print();
  }
  LocalFree(descriptor);
  return 0;
}

}  // namespace orv::drive
