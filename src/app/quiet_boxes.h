// "/SUPPRESSMSGBOXES": the process as the start-up and the run see it, but
// with every message box answered at once instead of shown, so that an
// unattended run never waits for a click. The box, and the answer taken, go
// to the install log.
#pragma once

#include <string>

#include "base/install_log.h"
#include "os/os.h"

namespace orv {

// The answer a box takes when nobody is there: OK where that is all it
// offers, otherwise the answer that goes no further (No, Cancel).
int UnattendedAnswer(unsigned flags);

class TQuietBoxes : public os::TProcess {
 public:
  explicit TQuietBoxes(os::TProcess& process) : process_(process) {}
  // The log the boxes are written to, once there is one.
  void SetLog(TInstallLog* log) { log_ = log; }

  std::string CommandLine() override { return process_.CommandLine(); }
  os::TWindow ApplicationWindow() override { return process_.ApplicationWindow(); }
  void SetApplicationTitle(const std::string& title) override { process_.SetApplicationTitle(title); }
  void ShowApplicationWindow(bool show) override { process_.ShowApplicationWindow(show); }
  void PumpMessages() override { process_.PumpMessages(); }
  void Sleep(unsigned milliseconds) override { process_.Sleep(milliseconds); }
  uint32_t TickCount() override { return process_.TickCount(); }
  int MessageBox(os::TWindow owner, const std::string& text, const std::string& caption, unsigned flags) override;
  unsigned WinExec(const std::string& commandLine, int show) override { return process_.WinExec(commandLine, show); }
  [[noreturn]] void EndProcess(int code) override { os::Terminate(process_, code); }

 private:
  os::TProcess& process_;
  TInstallLog* log_ = nullptr;
};

}  // namespace orv
