// The uninstaller's entry. A program cannot delete its own running file, so
// the installed uninstaller copies itself into a new private folder in the
// temporary folder and lets the copy do the work: the copy reports the exit
// code through a pipe once everything but the installed program and the log
// is gone, waits for the installed program to end, and then removes both.
// The copy's own file and folder are deleted at the next restart.
#include <exception>
#include <new>
#include <string>

#include "base/exit_codes.h"
#include "base/win32/windows_api.h"
// After the Windows headers, which it needs.
#include <sddl.h>

#include "os/win32/components.h"
#include "os/win32/dll_search.h"
#include "os/win32/file_stream.h"
#include "os/win32/file_system.h"
#include "os/win32/handle.h"
#include "os/win32/process.h"
#include "os/win32/registry.h"
#include "os/win32/removal.h"
#include "os/win32/system.h"
#include "os/win32/system_changes.h"
#include "ui/win32/backend.h"
#include "uninstall/uninstall_program.h"

namespace {

using orv::win32::THandle;

constexpr const char* kHandOver = "/HANDOVER=";
constexpr DWORD kWaitForInstalledMs = 60000;
constexpr int kFolderAttempts = 32;

std::string OwnPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : 0);
}

// The arguments after the program's name, as given.
std::string ArgumentsOf(const std::string& commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const auto close = commandLine.find('"', 1);
    i = close == std::string::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
  }
  return commandLine.substr(i);
}

struct THandOver {
  HANDLE pipe = nullptr;
  HANDLE installed = nullptr;  // the installed program's process
  std::string program;         // its file
};

// "/HANDOVER=pipe,process,path" as the first argument, in quotes.
bool ReadHandOver(const std::string& commandLine, THandOver& out) {
  const std::string arguments = ArgumentsOf(commandLine);
  const std::string marker = std::string("\"") + kHandOver;
  const auto at = arguments.find_first_not_of(" \t");
  if (at == std::string::npos || arguments.compare(at, marker.size(), marker) != 0) return false;
  const auto end = arguments.find('"', at + 1);
  if (end == std::string::npos) return false;
  const std::string value = arguments.substr(at + marker.size(), end - at - marker.size());
  const auto first = value.find(','), second = value.find(',', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  out.pipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(value.substr(0, first))));
  out.installed = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(value.substr(first + 1, second - first - 1))));
  out.program = value.substr(second + 1);
  return !out.program.empty();
}

class TInstalledHost : public orv::TUninstallHost {
 public:
  explicit TInstalledHost(orv::win32::TWin32FileSystem& files) : files_(files) {}
  std::string InstalledProgram() override { return OwnPath(); }
  std::unique_ptr<orv::TStream> OpenRunningProgram() override {
    return files_.Open(OwnPath(), orv::os::TOpenMode::Read);
  }

 private:
  orv::win32::TWin32FileSystem& files_;
};

class TCopyHost : public orv::TUninstallHost {
 public:
  TCopyHost(orv::win32::TWin32FileSystem& files, THandOver handOver) : files_(files), handOver_(std::move(handOver)) {}
  std::string InstalledProgram() override { return handOver_.program; }
  std::unique_ptr<orv::TStream> OpenRunningProgram() override {
    return files_.Open(OwnPath(), orv::os::TOpenMode::Read);
  }
  void ReleaseInstalledProgram(int code) override {
    if (released_) return;
    released_ = true;
    DWORD written = 0;
    const DWORD value = static_cast<DWORD>(code);
    WriteFile(handOver_.pipe, &value, sizeof value, &written, nullptr);
    CloseHandle(handOver_.pipe);
    WaitForSingleObject(handOver_.installed, kWaitForInstalledMs);
    CloseHandle(handOver_.installed);
  }

 private:
  orv::win32::TWin32FileSystem& files_;
  THandOver handOver_;
  bool released_ = false;
};

// A folder of our own in the temporary folder: made new (never one that
// exists), open to the system, the administrators and this user alone, so that
// nobody else can place a file beside the copy before it starts.
std::string NewPrivateFolder() {
  char temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  if (length == 0 || length > MAX_PATH) return {};
  std::string user;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    char buffer[256];
    DWORD size = 0;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
      char* sid = nullptr;
      if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        user = sid;
        LocalFree(sid);
      }
    }
    CloseHandle(token);
  }
  std::string sddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  if (!user.empty()) sddl += "(A;OICI;FA;;;" + user + ")";
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &security.lpSecurityDescriptor, nullptr))
    security.lpSecurityDescriptor = nullptr;
  std::string made;
  LARGE_INTEGER counter{};
  for (int attempt = 0; attempt < kFolderAttempts && made.empty(); ++attempt) {
    QueryPerformanceCounter(&counter);
    char name[64];
    wsprintfA(name, "~un%08lX%04lX.tmp", static_cast<unsigned long>(counter.LowPart ^ (GetTickCount() << 8)),
              static_cast<unsigned long>((GetCurrentProcessId() + attempt) & 0xFFFF));
    const std::string folder = std::string(temp) + name;
    if (CreateDirectoryA(folder.c_str(), security.lpSecurityDescriptor ? &security : nullptr)) made = folder;
  }
  if (security.lpSecurityDescriptor) LocalFree(security.lpSecurityDescriptor);
  return made;
}

// Starts the copy and ends with the code it reports. Returns only when the
// copy could not be made or started; then nothing of it is left.
void HandOverToCopy() {
  const std::string own = OwnPath();
  const std::string folder = NewPrivateFolder();
  if (own.empty() || folder.empty()) return;
  const std::string copy = folder + "\\uninstall.exe";
  if (!CopyFileA(own.c_str(), copy.c_str(), TRUE)) {
    RemoveDirectoryA(folder.c_str());
    return;
  }
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr, self = nullptr;
  const bool ready =
      CreatePipe(&readEnd, &writeEnd, &inheritable, 0) && SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0) &&
      DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0);
  std::string commandLine = "\"" + copy + "\" \"" + kHandOver +
                            std::to_string(reinterpret_cast<uintptr_t>(writeEnd)) + "," +
                            std::to_string(reinterpret_cast<uintptr_t>(self)) + "," + own + "\"" +
                            ArgumentsOf(GetCommandLineA());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const bool running = ready && CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                               folder.c_str(), &startup, &started);
  if (writeEnd) CloseHandle(writeEnd);
  if (self) CloseHandle(self);
  if (!running) {
    if (readEnd) CloseHandle(readEnd);
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.c_str());
    return;
  }
  const THandle process(started.hProcess);
  const THandle thread(started.hThread);
  const THandle pipe(readEnd);
  DWORD code = 0, got = 0;
  if (!ReadFile(pipe.Get(), &code, sizeof code, &got, nullptr) || got != sizeof code) {
    // The copy ended without a word: its own exit code tells.
    WaitForSingleObject(process.Get(), INFINITE);
    if (!GetExitCodeProcess(process.Get(), &code)) code = orv::kExitInternal;
  }
  ExitProcess(code);
}

// The copy's file and folder cannot go while it runs.
void ScheduleOwnRemoval() {
  const std::string own = OwnPath();
  if (own.empty()) return;
  MoveFileExA(own.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  std::string folder = own.substr(0, own.find_last_of('\\'));
  MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  orv::win32::RestrictDllSearch();
  orv::win32::HandleServerRequest(GetCommandLineA());
  THandOver handOver;
  const bool isCopy = ReadHandOver(GetCommandLineA(), handOver);
  if (!isCopy) HandOverToCopy();
  orv::win32::TWin32FileSystem files;
  orv::ui::win32::TWin32Backend ui;
  orv::win32::TWin32Process process([&ui] { ui.PumpPendingMessages(); });
  orv::win32::TWin32Registry registry;
  orv::win32::TWin32System system;
  orv::win32::TWin32SystemChanges changes;
  orv::win32::TWin32Removal removal;
  TInstalledHost installed(files);
  TCopyHost copied(files, handOver);
  orv::TUninstallHost& host = isCopy ? static_cast<orv::TUninstallHost&>(copied) : installed;
  int code = orv::kExitInternal;
  try {
    code = orv::RunUninstall(orv::os::TOs{files, process, registry, system, changes}, removal, &ui, host);
  } catch (const std::bad_alloc&) {
    process.MessageBox(process.ApplicationWindow(), "Uninstall could not continue: out of memory", "Error",
                       orv::os::kMbOk | orv::os::kMbIconError);
  } catch (const std::exception& error) {
    process.MessageBox(process.ApplicationWindow(), std::string("Uninstall could not continue: ") + error.what(),
                       "Error", orv::os::kMbOk | orv::os::kMbIconError);
  }
  host.ReleaseInstalledProgram(code);
  if (isCopy) ScheduleOwnRemoval();
  orv::os::Terminate(process, code);
}
