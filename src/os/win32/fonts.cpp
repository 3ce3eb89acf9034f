// Fonts loaded into the system's font table, and the news of it sent to the
// top-level windows.
#include "os/win32/system_changes.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {
// How long each window may take to handle the font change. A window that
// hangs would otherwise hold the whole installation forever.
constexpr UINT kFontChangeTimeoutMs = 2000;
}  // namespace

bool TWin32SystemChanges::LoadFontResource(const std::string& file) {
  return AddFontResourceA(file.c_str()) != 0;
}

void TWin32SystemChanges::BroadcastFontChange() {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kFontChangeTimeoutMs, &result);
}

}  // namespace orv::win32
