// The access list of the private work folder, apart so that its tests can
// read what the program asks the system for: Wine keeps no access lists of
// files, it only narrows the folder's Unix permissions to match.
#pragma once

#include <cstdint>
#include <vector>

#include "base/win32/windows_api.h"

namespace orv::win32 {

class TSid {
 public:
  TSid(DWORD first, DWORD second, int count) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&nt, static_cast<BYTE>(count), first, second, 0, 0, 0, 0, 0, 0, &sid_))
      sid_ = nullptr;
  }
  ~TSid() {
    if (sid_) FreeSid(sid_);
  }
  TSid(const TSid&) = delete;
  TSid& operator=(const TSid&) = delete;
  PSID Get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// The security attributes of the folder: full control for the user the
// program runs as, the Administrators group and the system account,
// inherited by everything made inside, and nothing from the parent. In the
// Windows folder's Temp, which every user may write to, the parent would
// otherwise let its other users in.
class TPrivateAccess {
 public:
  enum class TState { Built, NoAccessLists, Failed };

  TState Build();
  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  bool ProtectList();

  std::vector<uint8_t> user_;
  TSid administrators_{SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2};
  TSid system_{SECURITY_LOCAL_SYSTEM_RID, 0, 1};
  std::vector<uint8_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace orv::win32
