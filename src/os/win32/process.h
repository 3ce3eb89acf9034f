// The running process as Win32 gives it: command line, application window,
// message pump, message boxes, starting programs and ending.
#pragma once

#include "os/os.h"

namespace orv::win32 {

class TWin32Process : public os::TProcess {
 public:
  std::string CommandLine() override;
  os::TWindow ApplicationWindow() override;
  void SetApplicationTitle(const std::string& title) override;
  void ShowApplicationWindow(bool show) override;
  void PumpMessages() override;
  void Sleep(unsigned milliseconds) override;
  uint32_t TickCount() override;
  int MessageBox(os::TWindow owner, const std::string& text, const std::string& caption,
                 unsigned flags) override;
  unsigned WinExec(const std::string& commandLine, int show) override;
  [[noreturn]] void EndProcess(int code) override;
};

}  // namespace orv::win32
