// The window procedures of our own window classes, and the procedure that
// stands in front of the system's controls. They are the boundary between
// the system and the program's handlers: no exception crosses them; one that
// a handler raises is kept and rethrown by the message loop.
#pragma once

#include <exception>

#include "base/win32/windows_api.h"

namespace orv::ui::win32 {

// Registers the form, panel and paint box classes (once per process).
void RegisterWindowClasses();
// Puts our procedure in front of a system control's, so that its
// notifications, colours and keys reach the program.
void SubclassSystemControl(HWND window);

class TWin32Peer;

// Paints a paint box onto the device context, its top-left corner at the
// context's origin, at the window's size: its own paint, or the part of its
// window that a transparent control above it lets through.
void PaintBoxOnto(TWin32Peer& peer, HDC dc, int width, int height);

// Keeps the first exception a handler raised inside a window procedure.
void KeepHandlerError(std::exception_ptr error);
// Throws the kept exception, if any, and forgets it. Message loops call this
// after dispatching each message.
void RethrowHandlerError();

}  // namespace orv::ui::win32
