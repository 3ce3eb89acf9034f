#include "os/win32/application_window.h"

namespace orv::win32 {

namespace {

// The icon of the program's file, when it has one, stands on the taskbar.
HICON ProgramIcon(HINSTANCE instance) {
  return LoadIconA(instance, "MAINICON");
}

bool RegisterApplicationClass(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  // No code of ours runs in this window's procedure, so no exception can
  // cross the callback.
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hIcon = ProgramIcon(instance);
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = kApplicationWindowClass;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateApplicationWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterApplicationClass(instance)) return nullptr;
  // A captioned window with a system menu and a minimise box: that is what the
  // taskbar button offers once the start-up shows it. It stays out of sight,
  // at the screen's centre with no size.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  return CreateWindowExA(0, kApplicationWindowClass, kApplicationWindowCaption,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, x, y,
                         0, 0, nullptr, nullptr, instance, nullptr);
}

}  // namespace

HWND ApplicationWindowHandle() {
  static HWND window = CreateApplicationWindow();
  return window;
}

}  // namespace orv::win32
