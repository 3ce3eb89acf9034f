/*
 * Drives the installing page's status line and progress bar, and decides when pending window
 * messages are let through. Every status goes to the install log even with no page; a null page
 * only skips the drawing.
 */
#include "engine/progress.h"

#include "base/install_log.h"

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
  PumpMessages();
}

void TProgress::ShowStatusSoon(const std::string& text) {
  log_.Write("status: ", Quoted(text));
  if (page_) page_->SetPassingStatus(text);
  KeepResponsive();
}

void TProgress::PumpMessages() {
  if (page_) page_->Refresh();
  process_.PumpMessages();
  pumped_ = true;
  lastPump_ = process_.TickCount();
}

void TProgress::KeepResponsive() {
  // The first call always pumps; after that, only once 40 ms or more have passed since the last
  // pump.
  if (!pumped_ || process_.TickCount() - lastPump_ >= kResponsiveMs) PumpMessages();
}

void TProgress::Step() {
  ++position_;
  if (page_) page_->SetProgressPosition(position_);
  // With fewer than 32 steps, each step pumps and waits 4 ms, so a 10-step bar takes at least 40
  // ms.
  if (maximum_ < kVisibleStepsBelow) {
    PumpMessages();
    process_.Sleep(kStepWaitMs);
  } else {
    KeepResponsive();
  }
}

void TProgress::Fill() {
  position_ = maximum_;
  if (page_) page_->SetProgressPosition(position_);
}

}  // namespace orv
