/*
 * Records every call as a short event line before deciding its outcome from the failure switches
 * and the simulated file system. Links are saved as small real files. Started programs that are
 * waited for get a process that ends after the number of waits onExecute chose.
 */
#include "os/sim/system_changes.h"

#include "os/sim/sim.h"
#include "base/text.h"

namespace orv::sim {

namespace {

// A started program that ends after a number of 50 ms waits.
class TSimStartedProcess : public os::TStartedProcess {
 public:
  explicit TSimStartedProcess(int waits) : waitsLeft_(waits) {}
  // The timeout is ignored: with waits 2, Wait gives TimedOut, TimedOut, then Ended on every later
  // call.
  os::TWaitResult Wait(unsigned) override {
    if (waitsLeft_ <= 0) return os::TWaitResult::Ended;
    --waitsLeft_;
    return os::TWaitResult::TimedOut;
  }
  // The exit code is always 0, whatever the program was.
  uint32_t ExitCode() override { return 0; }

 private:
  int waitsLeft_;
};

}  // namespace

void TSimSystemChanges::BeginShellLinks() {
  events.push_back("CoInitialize");
  // Paired with EndShellLinks below, comDepth returns to 0 when every begin was ended.
  ++comDepth;
}

void TSimSystemChanges::EndShellLinks() {
  events.push_back("CoUninitialize");
  --comDepth;
}

// A saved link is a small file at its path, so that it exists as a real one
// would; the record keeps what it points to.
os::TLinkResult TSimSystemChanges::CreateShellLink(const std::string& path, const os::TShellLink& link) {
  events.push_back("CreateShellLink " + path);
  // This switch is checked before the path checks, so nothing is written.
  if (linkObjectMissing) return os::TLinkResult::NoLinkObject;
  // The save fails for a listed path, a missing parent folder, or a path that already names a
  // folder.
  if (failingLinks.count(UpperAscii(path)) || !files_.FolderExists(os::FolderOf(path)) || files_.FolderExists(path))
    return os::TLinkResult::NotSaved;
  const std::string content = "link to " + link.target;
  files_.WriteFile(path, std::vector<uint8_t>(content.begin(), content.end()));
  links.push_back({path, link});
  return os::TLinkResult::Saved;
}

bool TSimSystemChanges::LoadFontResource(const std::string& file) {
  events.push_back("AddFontResource " + file);
  fonts.push_back(file);
  // The font is recorded even when its file is missing; only existence decides the result.
  return files_.FileExists(file);
}

void TSimSystemChanges::BroadcastFontChange() {
  events.push_back("WM_FONTCHANGE");
  ++fontChanges;
}

os::TComponentOutcome TSimSystemChanges::RegisterComponent(const std::string& path,
                                                           const std::function<void()>& whileWaiting) {
  events.push_back("RegisterComponent " + path);
  registrations.push_back(path);
  // A missing file gives NotLoaded before the table is consulted, with no waits.
  if (!files_.FileExists(path)) return {os::TComponentResult::NotLoaded, 0};
  const auto found = components.find(UpperAscii(path));
  if (found == components.end()) return {os::TComponentResult::Registered, 0};
  // The callback runs once per configured wait, as the real loop calls it at each 50 ms step; a
  // null callback is skipped.
  for (int i = 0; i < found->second.waits; ++i)
    if (whileWaiting) whileWaiting();
  return found->second.outcome;
}

os::TExecuteResult TSimSystemChanges::Execute(const os::TExecuteRequest& request) {
  events.push_back("ShellExecuteEx " + request.file);
  // The request is recorded even when its file is missing.
  executions.push_back({request});
  os::TExecuteResult result;
  // Here started stays false, there is no process, and onExecute does not run.
  if (!files_.FileExists(request.file)) return result;
  result.started = true;
  // onExecute runs whether or not the program is waited for; its count is used only when it is.
  const int waits = onExecute ? onExecute(request) : 0;
  if (request.wait) result.process = std::make_unique<TSimStartedProcess>(waits);
  return result;
}

bool TSimSystemChanges::OpenDocument(const std::string& target) {
  events.push_back("ShellExecute " + target);
  openedDocuments.push_back(target);
  // The open is recorded even when it fails.
  return failingDocuments.count(UpperAscii(target)) == 0;
}

bool TSimSystemChanges::SetCurrentFolder(const std::string& folder) {
  events.push_back("SetCurrentDirectory " + folder);
  // On failure currentFolder keeps its old value.
  if (!files_.FolderExists(folder)) return false;
  currentFolder = folder;
  return true;
}

bool TSimSystemChanges::EnableShutdownPrivilege() {
  events.push_back("EnableShutdownPrivilege");
  return privilegeGranted;
}

bool TSimSystemChanges::Restart() {
  events.push_back("ExitWindowsEx");
  // The event is recorded either way; restarts counts only allowed ones.
  if (!restartAllowed) return false;
  ++restarts;
  return true;
}

}  // namespace orv::sim
