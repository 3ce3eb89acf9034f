// Which window realises which control: class name and styles, from the
// control's kind and properties.
#pragma once

#include "base/win32/windows_api.h"
#include "ui/control.h"

namespace orv::ui::win32 {

// Our own window classes; the other kinds use the system's controls.
constexpr const char* kFormClass = "OrvSetupForm";
// A backdrop is a form of its own class, which tools looking for the setup's
// windows can tell apart.
constexpr const char* kBackdropClass = "OrvSetupBackdrop";
// Asks a form to come in front once it is on the screen: a form being
// restored is not visible yet when the program asks.
constexpr UINT kBringToFrontMessage = WM_APP + 1;
constexpr const char* kPanelClass = "OrvSetupPanel";
constexpr const char* kPaintBoxClass = "OrvSetupPaintBox";
constexpr const char* kRichEditClass = "RichEdit20A";

struct TWindowKind {
  const char* className;
  DWORD style;
  DWORD exStyle;
};

TWindowKind WindowKindOf(const TControl& control);

// The styles an edit takes from its option bits.
DWORD EditStyle(unsigned options);

}  // namespace orv::ui::win32
