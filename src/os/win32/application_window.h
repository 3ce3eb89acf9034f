// The application window: the hidden top-level window that owns the taskbar
// button and every start-up message box. It is made once, on first use.
#pragma once

#include "base/win32/windows_api.h"

namespace orv::win32 {

// The window class every application window of the program is made from.
constexpr const char* kApplicationWindowClass = "OrvSetupApplication";

// The caption it carries until the start-up gives it the setup title.
constexpr const char* kApplicationWindowCaption = "*";

// Creates the window the first time and returns the same one afterwards; 0
// when it cannot be made.
HWND ApplicationWindowHandle();

}  // namespace orv::win32
