// The removal: what the uninstall log lists, taken away in an order that
// works, and nothing else. Folders go only when empty; special folders, drive
// roots and whatever lies behind a link planted below the installation folder
// are never touched.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/install_log.h"
#include "format/uninstall_log_reader.h"
#include "os/os.h"
#include "os/removal.h"

namespace orv {

// What the removal shows while it works, and the user's window kept alive.
class TRemovalView {
 public:
  virtual ~TRemovalView() = default;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetProgress(int done, int total) = 0;
};

struct TRemovalOutcome {
  int failures = 0;           // items that could not be removed
  bool restartNeeded = false;  // some are deleted when the computer restarts
};

class TRemover {
 public:
  // ownProgram: the installed uninstaller's path, left for RemoveOwnFiles.
  TRemover(os::TOs os, os::TRemoval& removal, TInstallLog& log, const TUninstallLog& content,
           std::string installFolder, std::string ownProgram, std::string logPath, TRemovalView* view);

  // Everything but the uninstaller's own file and the log: the commands to
  // run before, components, fonts, files and shortcuts, INI keys, registry
  // values, folders and the commands to run after.
  void RemoveAll();
  // The uninstaller's own file and the log, and the folders they leave empty.
  void RemoveOwnFiles();

  const TRemovalOutcome& Outcome() const { return outcome_; }

 private:
  void RunCommands(bool before);
  void UnregisterComponents();
  void RemoveFonts();
  void RemoveFiles();
  void RemoveIniKeys();
  void RemoveRegistryValues();
  void RemoveFolders();

  bool RemoveFile(const std::string& path, bool listed);
  void RemoveEmptyParents(const std::string& path);
  // A folder whose remaining content is all waiting for the restart.
  bool EmptyAtRestart(const std::string& folder);
  bool Special(const std::string& folder) const;
  bool Inside(const std::string& path) const;  // in or equal to the installation folder
  bool BehindLink(const std::string& path);
  void Step(const std::string& status);
  void Fail(const std::string& what);

  os::TOs os_;
  os::TRemoval& removal_;
  TInstallLog& log_;
  const TUninstallLog& content_;
  std::string installFolder_;  // upper-cased, without its trailing backslash
  std::string installFolderAsGiven_;
  std::string ownProgram_, logPath_;
  TRemovalView* view_;
  std::set<std::string> special_;  // upper-cased, no trailing backslash
  std::set<std::string> pending_;  // upper-cased paths deleted at the restart
  TRemovalOutcome outcome_;
  int done_ = 0, total_ = 0;
};

}  // namespace orv
