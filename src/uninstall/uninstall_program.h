// The uninstaller from its command line to its exit code: finds what to
// remove, asks the user (or not, with /S), removes it and says how it went.
// It returns the exit code; only the program's entry ends the process.
#pragma once

#include <memory>
#include <string>

#include "base/stream.h"
#include "os/os.h"
#include "os/removal.h"

namespace orv {

namespace ui {
class TBackend;
}

struct TUninstallOptions {
  bool silent = false;
  std::string logFile;  // /LOG=path; empty: no log
};

// Switches as the setup program reads them: letter case ignored in the
// switch, kept in the value, the last of a kind wins, unknown ones ignored.
TUninstallOptions ParseUninstallOptions(const std::string& commandLine);

// What the entry knows about the program's own file.
class TUninstallHost {
 public:
  virtual ~TUninstallHost() = default;
  // The installed uninstaller's path (not the running copy's).
  virtual std::string InstalledProgram() = 0;
  // The running program's bytes, which hold the trailer.
  virtual std::unique_ptr<TStream> OpenRunningProgram() = 0;
  // Called with the exit code once everything but the program's own file
  // and the log is removed: the installed program may then stop running so
  // that its file can go.
  virtual void ReleaseInstalledProgram(int code) { (void)code; }
};

int RunUninstall(os::TOs os, os::TRemoval& removal, ui::TBackend* ui, TUninstallHost& host);

}  // namespace orv
