// The simulated machine: a file system under a host folder with drive letters
// mapped into it, a process whose ends and message boxes are recorded, an
// in-memory registry and configurable system services, so that native tests
// run the core end to end in milliseconds.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os/os.h"
#include "os/sim/registry.h"
#include "os/sim/system.h"
#include "os/sim/system_changes.h"

namespace orv::sim {

// Maps "C:\a\b" to <root>/C/a/b and a network path "\\server\share\a" to
// <root>/UNC/server/share/a. Letter case of existing components is ignored,
// as on Windows.
class TSimFileSystem : public os::TFileSystem {
 public:
  explicit TSimFileSystem(std::filesystem::path root);

  std::unique_ptr<TStream> Open(const std::string& path, os::TOpenMode mode) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) override;
  std::vector<std::string> ListFolders(const std::string& folder) override;
  // Free space by volume: the volume's root ("C:\" or "\\server\share\",
  // any letter case) in volumeFreeSpace, else freeBytes when it is set, else
  // plenty.
  bool FreeSpace(const std::string& folder, int64_t& bytes) override;
  std::string TempPath() override { return tempPath; }
  // The unpredictable part is 16 hexadecimal digits of the next random
  // draw; a folder whose host path is a link counts as taken.
  std::unique_ptr<os::TPrivateFolder> CreatePrivateFolder(const std::string& parent,
                                                          const std::string& prefix) override;
  std::string ModulePath() override { return modulePath; }
  std::unique_ptr<TStream> OpenProgramFile() override { return Open(modulePath, os::TOpenMode::Read); }
  std::string WindowsFolder() override { return windowsFolder; }
  std::string SystemFolder() override { return systemFolder; }
  // File details (file_details.cpp): times kept on the host file, except the
  // creation time, which the host cannot set; attributes kept alongside.
  bool LastWriteTime(const std::string& path, os::TFileTime& time) override;
  bool SetFileTimes(const std::string& path, os::TFileTime creation, os::TFileTime access,
                    os::TFileTime write) override;
  uint32_t Attributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool MoveReplace(const std::string& from, const std::string& to) override;
  std::unique_ptr<os::TNewFile> CreateNew(const std::string& path, uint32_t attributes) override;
  // The creation time last set on a file (0 when none was).
  os::TFileTime CreationTime(const std::string& path);

  // The host path a Windows path maps to.
  std::filesystem::path HostPath(const std::string& windowsPath) const;
  // Plants a junction: the folder path leads to target, as a host link. The
  // file system follows it as Windows follows a junction, and its attributes
  // show a reparse point.
  void PlantJunction(const std::string& path, const std::string& target);
  // Whether a stream of the program's, or a private folder, holds the path
  // now.
  bool Held(const std::string& path) const;
  // Test helpers working on Windows paths.
  void WriteFile(const std::string& path, const std::vector<uint8_t>& data);
  std::vector<uint8_t> ReadFile(const std::string& path);

  std::string tempPath = "C:\\Users\\user\\Temp\\";
  std::string modulePath = "C:\\Downloads\\setup.exe";
  std::string currentFolder = "C:\\Downloads\\";
  // Paths whose opening for writing fails, to inject write failures.
  std::vector<std::string> failingWrites;
  // The new files flushed through to the disk, by the path they had then.
  std::vector<std::string> flushedToDisk;
  std::string windowsFolder = "C:\\Windows";
  std::string systemFolder = "C:\\Windows\\system32";
  // Files another program holds open without sharing: they cannot be opened,
  // read for their time, replaced or deleted.
  std::vector<std::string> lockedFiles;
  // Bytes that can still be written before every write fails, as on a full
  // disk; -1 for no limit.
  int64_t freeBytes = -1;
  // New files cannot be moved while open (as on a system without the call):
  // they are moved by name after closing.
  bool refuseOpenMoves = false;
  std::map<std::string, int64_t> volumeFreeSpace;
  // The folders FreeSpace was asked about, in order.
  std::vector<std::string> freeSpaceQueries;
  // The system's random source: the next draws, in order; when none are
  // left, the host's own random source.
  std::deque<uint64_t> randomDraws;

 private:
  std::filesystem::path root_;
  bool Locked(const std::filesystem::path& host) const;
  // An open Read or CreateNew stream holds its file: others may not write,
  // delete or move it; one opened with writing access also keeps readers
  // out, as a handle that does not share writing does.
  std::unique_ptr<TStream> Hold(std::unique_ptr<TStream> stream, const std::filesystem::path& host,
                                bool writing);
  bool HeldHost(const std::filesystem::path& host) const;
  uint64_t DrawRandom();
  std::map<std::string, int> readHolds_;   // by host path: open streams
  std::map<std::string, int> writeHolds_;  // by host path: open streams with writing access
  // Whether a file may be opened for writing; creating over it also needs it
  // to be neither hidden nor system, as on the real system.
  bool MayWrite(const std::filesystem::path& host, bool creating);
  // A new file, or a file gone: its kept attributes and creation time go.
  void ForgetDetails(const std::filesystem::path& host);
  // The stream with writes counted against freeBytes.
  std::unique_ptr<TStream> Guard(std::unique_ptr<TStream> stream);
  std::map<std::string, uint32_t> attributes_;        // by host path
  std::map<std::string, os::TFileTime> creation_;    // by host path
};

struct TMessageBoxCall {
  os::TWindow owner;
  std::string text;
  std::string caption;
  unsigned flags;
};

class TSimProcess : public os::TProcess {
 public:
  std::string CommandLine() override { return commandLine; }
  os::TWindow ApplicationWindow() override { return kApplicationWindow; }
  static constexpr os::TWindow kApplicationWindow = 0xA990;
  void SetApplicationTitle(const std::string& title) override { applicationTitle = title; }
  void ShowApplicationWindow(bool show) override {
    applicationWindowShown = show;
    applicationWindowShows.push_back(show);
  }
  void PumpMessages() override;
  // Sleeping moves the clock on; tests move it too.
  void Sleep(unsigned milliseconds) override {
    sleeps.push_back(milliseconds);
    ticks += milliseconds;
  }
  uint32_t TickCount() override { return ticks += ticksPerQuery; }
  int MessageBox(os::TWindow owner, const std::string& text, const std::string& caption,
                 unsigned flags) override;
  unsigned WinExec(const std::string& commandLine, int show) override;
  [[noreturn]] void EndProcess(int code) override;

  std::string commandLine = "setup.exe";
  std::string applicationTitle = "*";
  bool applicationWindowShown = false;
  std::vector<bool> applicationWindowShows;  // every show (true) and hide (false), in order
  int pumps = 0;
  uint32_t ticks = 0;
  uint32_t ticksPerQuery = 0;  // the clock moves on this much at each reading, as work takes time
  std::vector<unsigned> sleeps;
  std::vector<TMessageBoxCall> messageBoxes;
  std::deque<int> messageBoxAnswers;  // answers in order; kIdOk when empty
  std::vector<std::string> launched;  // WinExec command lines
  // The result WinExec gives for a command line; 33 (started) when unset.
  std::function<unsigned(const std::string&)> winExecResult;
  std::function<void()> onPump;       // runs inside PumpMessages, e.g. a close request
  // Runs when a message box is shown, before it is answered: the user acts
  // while it is up, for example inserting a disk.
  std::function<void(const TMessageBoxCall&)> onMessageBox;
};

// Runs something that ends the program; returns the exit code, or -1 when it
// returned instead.
int EndCode(const std::function<void()>& run);

// A whole simulated machine in a fresh temporary host folder, removed again
// when the machine is destroyed.
class TSimMachine {
 public:
  TSimMachine();
  ~TSimMachine();
  TSimMachine(const TSimMachine&) = delete;
  TSimMachine& operator=(const TSimMachine&) = delete;

  os::TOs Os() { return os::TOs{files, process, registry, system, changes}; }

  std::filesystem::path root;
  TSimFileSystem files;
  TSimProcess process;
  TSimRegistry registry;
  TSimSystem system{files};
  TSimSystemChanges changes{files};
};

}  // namespace orv::sim
