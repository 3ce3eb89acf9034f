// The private folder: a new name drawn from the system's random source, an
// access list that keeps other users out, and a handle that holds the folder.
#include "os/win32/file_system.h"

#include <wincrypt.h>

#include <cstdint>
#include <vector>

#include "os/win32/handle.h"
#include "os/win32/private_access.h"

namespace orv::win32 {

namespace {

// How many names are drawn before giving up: each one that is taken costs a
// draw, and only someone planting names on purpose takes more than one.
constexpr int kDraws = 16;

// RtlGenRandom, exported under this name since Windows XP; older systems
// take the CryptoAPI's generator.
using TGenRandom = BOOLEAN(WINAPI*)(void* buffer, ULONG length);

bool RandomBytes(void* buffer, DWORD length) {
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  const auto generate = advapi ? reinterpret_cast<TGenRandom>(
                                     reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")))
                               : nullptr;
  if (generate && generate(buffer, length)) return true;
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
    return false;
  const BOOL made = CryptGenRandom(provider, length, static_cast<BYTE*>(buffer));
  CryptReleaseContext(provider, 0);
  return made != FALSE;
}

bool RandomName(std::string& name) {
  uint8_t bytes[8];
  if (!RandomBytes(bytes, sizeof bytes)) return false;
  static const char digits[] = "0123456789abcdef";
  name.clear();
  for (uint8_t b : bytes) {
    name += digits[b >> 4];
    name += digits[b & 15];
  }
  return true;
}

}  // namespace

TPrivateAccess::TState TPrivateAccess::Build() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
    return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED ? TState::NoAccessLists : TState::Failed;
  const THandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  user_.resize(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, user_.data(), size, &size)) return TState::Failed;
  const PSID sids[] = {reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid, administrators_.Get(),
                       system_.Get()};
  DWORD aclSize = sizeof(ACL);
  for (PSID sid : sids) {
    if (!sid || !IsValidSid(sid)) return TState::Failed;
    aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
  }
  acl_.assign((aclSize + 3) & ~3u, 0);
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION)) return TState::Failed;
  for (DWORD i = 0; i < 3; ++i) {
    void* ace = nullptr;
    if (!AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sids[i]) || !GetAce(acl, i, &ace))
      return TState::Failed;
    static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  }
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
    return TState::Failed;
  // Without the protection, the system would add the parent's inheritable
  // entries to ours.
  if (!ProtectList()) return TState::Failed;
  attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  return TState::Built;
}

namespace {

using TSetControl = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL);

}  // namespace

// Windows NT 4 has no inheritance from the parent to protect against, nor
// the call.
bool TPrivateAccess::ProtectList() {
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  const auto setControl = advapi ? reinterpret_cast<TSetControl>(reinterpret_cast<void*>(
                                       GetProcAddress(advapi, "SetSecurityDescriptorControl")))
                                 : nullptr;
  return !setControl || setControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

namespace {

bool NineXFamily() { return (GetVersion() & 0x80000000u) != 0; }

// The folder opened as itself, not as what a reparse point leads to, with
// listing access and without sharing deletion: while the handle is open the
// folder can be neither renamed nor removed.
THandle HoldFolder(const std::string& path) {
  return THandle(CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsPlainFolder(HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(folder, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

class TWin32PrivateFolder : public os::TPrivateFolder {
 public:
  TWin32PrivateFolder(std::string path, THandle hold) : path_(std::move(path)), hold_(std::move(hold)) {}
  const std::string& Path() const override { return path_; }
  bool Remove() override {
    hold_ = THandle();
    return RemoveDirectoryA(path_.substr(0, path_.size() - 1).c_str());
  }

 private:
  std::string path_;
  THandle hold_;
};

}  // namespace

std::unique_ptr<os::TPrivateFolder> TWin32FileSystem::CreatePrivateFolder(const std::string& parent,
                                                                          const std::string& prefix) {
  TPrivateAccess access;
  const TPrivateAccess::TState state = access.Build();
  if (state == TPrivateAccess::TState::Failed) return nullptr;
  SECURITY_ATTRIBUTES* attributes = state == TPrivateAccess::TState::Built ? access.Attributes() : nullptr;
  std::string name;
  for (int draw = 0; draw < kDraws; ++draw) {
    if (!RandomName(name)) return nullptr;
    const std::string path = os::JoinPath(parent, prefix + name);
    if (!CreateDirectoryA(path.c_str(), attributes)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return nullptr;
    }
    // The 9x family opens no folders as files, and knows no reparse points.
    if (NineXFamily()) return std::make_unique<TWin32PrivateFolder>(path + "\\", THandle());
    THandle hold = HoldFolder(path);
    if (!hold.Valid()) {
      RemoveDirectoryA(path.c_str());
      return nullptr;
    }
    // Only someone who replaced the new folder at once could make this
    // fail; the name is theirs then, and left to them.
    if (!IsPlainFolder(hold.Get())) continue;
    return std::make_unique<TWin32PrivateFolder>(path + "\\", std::move(hold));
  }
  return nullptr;
}

}  // namespace orv::win32
