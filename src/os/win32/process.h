// The running process as Win32 gives it: command line, application window,
// message boxes, starting programs and ending; its message pump is handed in.
#pragma once

#include <functional>

#include "os/os.h"

namespace orv::win32 {

class TWin32Process : public os::TProcess {
 public:
  // The messages of the thread go through one pump, the GUI layer's, which
  // gives dialog keys to their forms and rethrows a handler's error; the
  // program's entry hands it in here.
  explicit TWin32Process(std::function<void()> pumpMessages);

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

 private:
  std::function<void()> pumpMessages_;
};

}  // namespace orv::win32
