// The installing page as the installation run drives it: the status line, the
// progress bar and its progress step. The
// wizard implements the page; a silent installation has none on screen, but
// its progress steps still let messages through and wait the same.
#pragma once

#include <cstdint>
#include <string>

#include "os/os.h"
#include "engine/system_steps.h"

namespace orv {

class TInstallLog;
class TWizardChoices;

// What the wizard lends the run: the installing page's status label and
// progress bar, the owner of the run's message boxes and the user's choices.
class TInstallPage {
 public:
  virtual ~TInstallPage() = default;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetProgressRange(int32_t maximum) = 0;
  virtual void SetProgressPosition(int32_t position) = 0;
  virtual os::TWindow Window() = 0;
  virtual const TWizardChoices& Choices() = 0;
  // The user asked to stop; the run stops at its next safe point.
  virtual bool CancelRequested() { return false; }
  // A status that is soon replaced, such as each file's name: the page may
  // show it later, or not at all when another follows quickly.
  virtual void SetPassingStatus(const std::string& text) { SetStatus(text); }
  // Pending window messages are about to be let through: the page shows
  // what it holds back.
  virtual void Refresh() {}
};

class TProgress : public TStepProgress {
 public:
  // Below this many steps each one waits, so that a short installation can
  // be seen at all.
  static constexpr int32_t kVisibleStepsBelow = 32;
  static constexpr unsigned kStepWaitMs = 4;
  // Letting messages through costs a round trip to the window system; with
  // thousands of small files, doing it for every one costs seconds, while
  // this often is still more than a screen shows.
  static constexpr uint32_t kResponsiveMs = 40;

  // page may be null: nothing is shown, everything else happens.
  TProgress(os::TProcess& process, TInstallLog& log, TInstallPage* page)
      : process_(process), log_(log), page_(page) {}

  void SetMaximum(int32_t maximum);
  // Sets the status line; it is painted at the next processing of messages.
  void ShowStatus(const std::string& text) override;
  // Sets the status line and paints it at once.
  void ShowStatusNow(const std::string& text);
  // Sets the status line and lets messages through if they have waited
  // long enough: for the status of each file, which changes faster than an
  // eye can follow.
  void ShowStatusSoon(const std::string& text);
  // Lets messages through if they have waited long enough; long work calls
  // it as it goes, so that the window stays responsive.
  void KeepResponsive();
  // Adds one to the bar, lets pending messages through, and waits a moment
  // when the bar has few steps. With many steps, messages are let through
  // only as often as KeepResponsive does.
  void Step() override;
  // Sets the bar to full, whatever the count of steps was.
  void Fill();
  // The user asked the installing page to stop the run.
  bool CancelRequested() const { return page_ && page_->CancelRequested(); }
  void PumpMessages();

  int32_t Position() const { return position_; }
  int32_t Maximum() const { return maximum_; }

 private:
  os::TProcess& process_;
  TInstallLog& log_;
  TInstallPage* page_;
  int32_t maximum_ = 0;
  int32_t position_ = 0;
  bool pumped_ = false;    // messages were let through at least once
  uint32_t lastPump_ = 0;  // when
};

}  // namespace orv
