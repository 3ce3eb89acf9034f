// The OS layer: everything the program asks of the operating system, as small
// interfaces grouped by service. os/win32 is the real implementation; os/sim is
// a simulated machine on which the native tests run the whole core.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "package/stream.h"

namespace orv::os {

// An opaque window handle (an HWND on Windows); 0 means no window.
using TWindow = std::uintptr_t;

enum class TOpenMode {
  Read,       // existing file, shared for reading
  Create,     // create or truncate, for writing
  ReadWrite,  // existing file, for reading and writing
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;
  // nullptr when the file cannot be opened.
  virtual std::unique_ptr<TStream> Open(const std::string& path, TOpenMode mode) = 0;
  // True for a file, false for a folder or nothing.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // Creates one folder; its parent must exist.
  virtual bool CreateFolder(const std::string& path) = 0;
  // Removes an empty folder.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // Names (not paths) of the files directly inside a folder.
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
  // The user's temporary folder, as the system gives it.
  virtual std::string TempPath() = 0;
  // Full path of the running program's own file.
  virtual std::string ModulePath() = 0;
};

// Message box flags and answers, with the values the system uses.
enum : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

class TProcess {
 public:
  virtual ~TProcess() = default;
  virtual std::string CommandLine() = 0;
  // The hidden top-level window that owns the taskbar button and every
  // start-up message box.
  virtual TWindow ApplicationWindow() = 0;
  // Lets pending window messages of this thread through.
  virtual void PumpMessages() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;
  virtual int MessageBox(TWindow owner, const std::string& text, const std::string& caption,
                         unsigned flags) = 0;
  // Starts a program the way WinExec does; returns its result code.
  virtual unsigned WinExec(const std::string& commandLine, int show) = 0;
  // Ends the process. The simulated machine throws TProcessEnded instead, so
  // tests observe every end and its code.
  [[noreturn]] virtual void EndProcess(int code) = 0;
};

// Ends the process through the OS layer. The compiler cannot see that a
// virtual call never returns, so a return is turned into an abort.
[[noreturn]] inline void Terminate(TProcess& process, int code) {
  process.EndProcess(code);
  std::abort();
}

// Thrown by the simulated machine's EndProcess.
struct TProcessEnded {
  int code;
};

// The services together, handed to the core by the program entry or a test.
struct TOs {
  TFileSystem& files;
  TProcess& process;
};

// Joins a folder and a name with exactly one backslash between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// Everything up to and including the last backslash ("" when there is none).
std::string FolderOf(const std::string& path);
// The part after the last backslash.
std::string FileNameOf(const std::string& path);
// Creates a folder and every missing parent; true when it exists afterwards.
bool CreateFolders(TFileSystem& files, const std::string& path);

}  // namespace orv::os
