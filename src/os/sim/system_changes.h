// The simulated machine's system changes: INI files as real files in the
// simulated file system, and a record of shell links, fonts, component
// registrations, started programs, opened documents and restarts, with
// switches that make each of them fail.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "os/os.h"

namespace orv::sim {

class TSimFileSystem;

struct TSimLink {
  std::string path;
  os::TShellLink link;
};

struct TSimExecution {
  os::TExecuteRequest request;
};

// How a simulated component's registration goes, by upper-cased path; a
// component without an entry registers when its file exists.
struct TSimComponent {
  os::TComponentOutcome outcome{os::TComponentResult::Registered, 0};
  int waits = 0;  // 50 ms waits the registration takes
};

class TSimSystemChanges : public os::TSystemChanges {
 public:
  explicit TSimSystemChanges(TSimFileSystem& files) : files_(files) {}

  std::string ReadProfileText(const std::string& file, const std::string& section,
                                const std::string& key) override;
  bool WriteProfileText(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value) override;
  // The key's line removed, and its section when nothing is left in it.
  bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key);
  void BeginShellLinks() override;
  void EndShellLinks() override;
  os::TLinkResult CreateShellLink(const std::string& path, const os::TShellLink& link) override;
  bool LoadFontResource(const std::string& file) override;
  void BroadcastFontChange() override;
  os::TComponentOutcome RegisterComponent(const std::string& path,
                                          const std::function<void()>& whileWaiting) override;
  os::TExecuteResult Execute(const os::TExecuteRequest& request) override;
  bool OpenDocument(const std::string& target) override;
  bool SetCurrentFolder(const std::string& folder) override;
  bool EnableShutdownPrivilege() override;
  bool Restart() override;

  // Every call in order, as short lines ("AddFontResource C:\x.ttf"), so that
  // tests can check the order of the actions.
  std::vector<std::string> events;
  int comDepth = 0;  // BeginShellLinks minus EndShellLinks
  std::vector<TSimLink> links;
  std::vector<std::string> fonts;
  int fontChanges = 0;
  std::vector<std::string> registrations;
  std::map<std::string, TSimComponent> components;  // by upper-cased path
  std::vector<TSimExecution> executions;
  std::vector<std::string> openedDocuments;
  std::string currentFolder;
  int restarts = 0;

  // Failure switches.
  bool linkObjectMissing = false;
  std::set<std::string> failingLinks;  // upper-cased paths whose save fails
  bool privilegeGranted = true;
  bool restartAllowed = true;
  std::set<std::string> failingDocuments;  // upper-cased targets that do not open
  // Runs when a program is started, as the program itself would: tests make
  // it leave marker files. Returns how many 50 ms waits the program takes
  // before it ends, when it is waited for.
  std::function<int(const os::TExecuteRequest&)> onExecute;

 private:
  TSimFileSystem& files_;
};

}  // namespace orv::sim
