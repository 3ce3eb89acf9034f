/*
 * Forwards each os::TProcess call to one Win32 function, casting the opaque os::TWindow to an HWND
 * where one is needed. The application window comes from ApplicationWindowHandle, and message
 * pumping is left to the function the constructor stores.
 */
#include "os/win32/process.h"

#include <utility>

#include "os/win32/application_window.h"

namespace orv::win32 {

namespace {

HWND AsHandle(os::TWindow window) { return reinterpret_cast<HWND>(window); }

}  // namespace

TWin32Process::TWin32Process(std::function<void()> pumpMessages)
    : pumpMessages_(std::move(pumpMessages)) {}

std::string TWin32Process::CommandLine() {
  const char* line = GetCommandLineA();
  // A null pointer cannot build a std::string, so it becomes an empty one.
  return line ? line : "";
}

os::TWindow TWin32Process::ApplicationWindow() {
  return reinterpret_cast<os::TWindow>(ApplicationWindowHandle());
}

void TWin32Process::SetApplicationTitle(const std::string& title) {
  SetWindowTextA(ApplicationWindowHandle(), title.c_str());
}

// The window has no size, so showing it adds the taskbar button and nothing
// else to the screen.
void TWin32Process::ShowApplicationWindow(bool show) {
  ShowWindow(ApplicationWindowHandle(), show ? SW_SHOW : SW_HIDE);
}

void TWin32Process::PumpMessages() { pumpMessages_(); }

void TWin32Process::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

uint32_t TWin32Process::TickCount() { return GetTickCount(); }

int TWin32Process::MessageBox(os::TWindow owner, const std::string& text,
                              const std::string& caption, unsigned flags) {
  return MessageBoxA(AsHandle(owner), text.c_str(), caption.c_str(), flags);
}

unsigned TWin32Process::WinExec(const std::string& commandLine, int show) {
  // The system's result is returned as it is: values above 31 mean the program started, and lower
  // ones name the error.
  return ::WinExec(commandLine.c_str(), static_cast<UINT>(show));
}

// ExitProcess does not return.
void TWin32Process::EndProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace orv::win32
