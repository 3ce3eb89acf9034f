/*
 * Tracks the bar's range and position and mirrors each change to the page when there is one, logs
 * every status text, and pumps messages after each step, pausing when the range is small.
 */
#include "install/progress.h"

#include "startup/install_log.h"

namespace orv {

void TProgress::SetMaximum(int32_t maximum) {
  maximum_ = maximum;
  if (page_) page_->SetProgressRange(maximum);
}

void TProgress::ShowStatus(const std::string& text) {
  log_.Write("status: ", Quoted(text));
  if (page_) page_->SetStatus(text);
}

void TProgress::ShowStatusNow(const std::string& text) {
  ShowStatus(text);
  process_.PumpMessages();
}

void TProgress::Step() {
  ++position_;
  if (page_) page_->SetProgressPosition(position_);
  process_.PumpMessages();
  if (maximum_ < kVisibleStepsBelow) process_.Sleep(kStepWaitMs);
}

void TProgress::Fill() {
  // Jumps straight to the maximum without pumping messages or pausing.
  position_ = maximum_;
  if (page_) page_->SetProgressPosition(position_);
}

}  // namespace orv
