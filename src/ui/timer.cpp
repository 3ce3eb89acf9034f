/*
 * The setters store a new interval or enabled state and tell the form's backend only when the
 * value really changes, so repeating a setting costs nothing.
 */
#include "ui/timer.h"

#include "ui/backend.h"
#include "ui/form.h"

namespace orv::ui {

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Changed();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TTimer::Changed() { form_.Backend().TimerChanged(form_, *this); }

}  // namespace orv::ui
