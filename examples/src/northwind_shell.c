/* The example's self-registering component: registering records the DLL's
   path under the product's per-user key, unregistering removes it again.
   Built with:
     i686-w64-mingw32-gcc -Os -s -shared -static-libgcc -o NorthwindShell.dll \
       northwind_shell.c -ladvapi32 -Wl,--kill-at */
#include <windows.h>

#define PRODUCT_KEY "Software\\Example Co\\Northwind Notes"

static HMODULE this_module;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) this_module = instance;
  return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(this_module, path, MAX_PATH);
  HKEY key;
  LONG result;
  if (length == 0 || length >= MAX_PATH) return E_FAIL;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, PRODUCT_KEY, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) != ERROR_SUCCESS)
    return E_ACCESSDENIED;
  result = RegSetValueExA(key, "ShellComponent", 0, REG_SZ, (const BYTE*)path, length + 1);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, PRODUCT_KEY, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return S_OK;
  RegDeleteValueA(key, "ShellComponent");
  RegCloseKey(key);
  return S_OK;
}
