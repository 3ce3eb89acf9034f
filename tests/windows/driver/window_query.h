// Finding and describing windows of other processes for the GUI automation
// driver.
#pragma once

#include <string>
#include <vector>

#include "base/win32/windows_api.h"

namespace orv::drive {

// Which top-level windows a command is about; empty fields match anything.
struct TWindowFilter {
  std::string exe;    // file name of the owning process, any letter case
  std::string klass;  // window class, exactly
  std::string title;  // caption, exactly
  bool visibleOnly = false;
};

std::string ClassOf(HWND window);
// The text as WM_GETTEXT gives it, which also works across processes (unlike
// GetWindowText for controls), with a timeout against a hung window.
std::string TextOf(HWND window);
// The file name of the program that runs the process.
std::string ExeOfProcess(DWORD processId);
// The processes that run the program of that file name, any letter case.
std::vector<DWORD> ProcessesOf(const std::string& exe);

std::vector<HWND> TopLevelWindows(const TWindowFilter& filter);
// Every descendant of a window, in the order of EnumChildWindows.
std::vector<HWND> Descendants(HWND window);

// A one-line JSON description: handle, class, text, control id, visible,
// enabled, minimised, style bits, checked (buttons), rectangle in screen
// coordinates, owning process. Brief leaves out what the window's own thread
// must answer (text, checked), which a busy program answers slowly.
std::string Describe(HWND window, bool brief = false);

}  // namespace orv::drive
