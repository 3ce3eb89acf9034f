// A self-registering component for the tests: registering leaves a marker
// file beside the DLL, named after it (and can be held back, see below), and a value under
// HKCU\Software\Orvanta E2E\Components. Built three ways: one that
// registers, one that crashes inside DllRegisterServer, one without the
// export.
#include <windows.h>

#include <string>

#if defined(ORV_COMPONENT_REGISTERS) || defined(ORV_COMPONENT_CRASHES)
namespace {

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

std::string ModulePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(ThisModule(), path, MAX_PATH);
  return path;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
#if defined(ORV_COMPONENT_CRASHES)
  *static_cast<volatile int*>(nullptr) = 1;
#endif
  const std::string path = ModulePath();
  // With a ".hold" file beside it, the registration waits until a ".go" file
  // appears: a test that makes the ".go" file only from inside the setup's
  // wait knows for certain that the wait went round while the child ran.
  if (GetFileAttributesA((path + ".hold").c_str()) != INVALID_FILE_ATTRIBUTES)
    for (int i = 0; i < 3000 && GetFileAttributesA((path + ".go").c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(10);
  HANDLE marker = CreateFileA((path + ".registered").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return E_FAIL;
  DWORD written = 0;
  WriteFile(marker, path.data(), static_cast<DWORD>(path.size()), &written, nullptr);
  CloseHandle(marker);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta E2E\\Components", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, path.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("registered"), 11);
    RegCloseKey(key);
  }
  return S_OK;
}
#endif

extern "C" __declspec(dllexport) int __stdcall ComponentKind() {
#if defined(ORV_COMPONENT_NOEXPORT)
  return 0;
#else
  return 1;
#endif
}
