// Programs and documents started through the shell: the execute record of
// the installation's commands, the process to wait for, and the plain open of
// the finish actions.
#include "os/win32/system_changes.h"
#include "os/win32/handle.h"
#include "base/win32/windows_api.h"

#include <shellapi.h>

namespace orv::win32 {

namespace {

// Wraps the shell's process handle in a THandle, which the object owns.
class TWin32StartedProcess : public os::TStartedProcess {
 public:
  explicit TWin32StartedProcess(HANDLE process) : process_(process) {}

  os::TWaitResult Wait(unsigned milliseconds) override {
    switch (WaitForSingleObject(process_.Get(), milliseconds)) {
      case WAIT_OBJECT_0: return os::TWaitResult::Ended;
      case WAIT_TIMEOUT: return os::TWaitResult::TimedOut;
      // Any other result, such as WAIT_FAILED, maps to Failed.
      default: return os::TWaitResult::Failed;
    }
  }

  uint32_t ExitCode() override {
    DWORD code = 0;
    // While the process still runs, the call reports STILL_ACTIVE (259); when the call fails, the
    // result is 0, the same as a clean exit.
    return GetExitCodeProcess(process_.Get(), &code) ? code : 0;
  }

 private:
  THandle process_;
};

// An empty string becomes null, so the shell gets no parameters or folder at all rather than empty
// ones.
const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

os::TExecuteResult TWin32SystemChanges::Execute(const os::TExecuteRequest& request) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  // Only a waited-for request asks for the process handle and for environment variables in the
  // request to be expanded.
  if (request.wait) info.fMask |= SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST;
  info.lpFile = request.file.c_str();
  info.lpParameters = TextOrNull(request.parameters);
  info.lpDirectory = TextOrNull(request.folder);
  info.nShow = request.show;
  os::TExecuteResult result;
  result.started = ShellExecuteExA(&info) != FALSE;
  // hProcess can stay null even when the call succeeds, for example when no new process was
  // launched; then the result has no process to wait for.
  if (result.started && info.hProcess) result.process = std::make_unique<TWin32StartedProcess>(info.hProcess);
  return result;
}

bool TWin32SystemChanges::OpenDocument(const std::string& target) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOW));
  // ShellExecute signals success with a value above 32.
  return result > 32;
}

bool TWin32SystemChanges::SetCurrentFolder(const std::string& folder) {
  return SetCurrentDirectoryA(folder.c_str()) != FALSE;
}

}  // namespace orv::win32
