// The GUI layer's backend: what makes forms and controls real. The Win32 one
// creates windows; the headless one keeps the objects as they are, for tests.
#pragma once

#include "ui/form.h"

namespace orv::ui {

class TBackend {
 public:
  virtual ~TBackend() = default;
  // A control was added to a form, perhaps one already shown.
  virtual void ControlAdded(TControl& control) = 0;
  // Makes the form and its controls real, before it is first shown.
  virtual void Realise(TForm& form) = 0;
  // Serves the user while the form, already shown, is in its modal run.
  virtual void RunModal(TForm& form) = 0;
  // Serves the user until the program's own loop is asked to end; the forms
  // shown beside each other, such as the wizard, live in this loop.
  virtual void RunMessageLoop() = 0;
  // Serves what the user did meanwhile and returns when nothing more waits:
  // long work calls it between its steps. A handler's error comes out of
  // this call.
  virtual void PumpPendingMessages() = 0;
  // The system window of a form or control; 0 while it has none.
  virtual TNativeHandle Handle(const TControl& control) const = 0;
  // A timer of the form was enabled, disabled or given another interval.
  virtual void TimerChanged(TForm& form, TTimer& timer) = 0;
  // The primary screen's size in layout units (96 dots per inch), for a
  // window that covers the screen.
  virtual TSize ScreenSize() const = 0;
  // The form is being destroyed; the backend forgets it.
  virtual void Forget(TForm&) {}
};

}  // namespace orv::ui
