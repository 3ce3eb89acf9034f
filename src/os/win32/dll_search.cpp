#include "os/win32/dll_search.h"

#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {

constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
using TSetDllDirectory = BOOL(WINAPI*)(LPCSTR);

// Both calls arrived with later Windows versions and updates, so they are
// looked up rather than imported: the program must still start without them.
template <typename TFunction>
TFunction Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (!kernel32) return nullptr;
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}

}  // namespace

void RestrictDllSearch() {
  if (auto setDefault = Kernel32Function<TSetDefaultDllDirectories>("SetDefaultDllDirectories"))
    setDefault(kSearchSystem32);
  if (auto setDirectory = Kernel32Function<TSetDllDirectory>("SetDllDirectoryA")) setDirectory("");
}

}  // namespace orv::win32
