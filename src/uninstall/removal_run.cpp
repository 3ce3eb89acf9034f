/*
 * Undoes an installation described by an uninstall log. The constructor collects the system's
 * special folders and counts the progress steps. RemoveAll then runs the phases in a fixed order:
 * commands marked "before", component unregistration, fonts, files, INI keys, registry values,
 * folders, and finally commands marked "after". RemoveOwnFiles is not called by RemoveAll; it
 * deletes the log and the program's own file, which RemoveFiles skips, and takes the extra step
 * counted in total_. Every item advances Step. Failures are counted and logged without stopping
 * the run. Paths are compared through Key, and pending_ records what is deleted only at restart,
 * so that a folder holding nothing else can still be scheduled.
 */
#include "uninstall/removal_run.h"

#include <algorithm>

#include "base/text.h"
#include "format/settings.h"

namespace orv {

namespace {

// The shell's folder numbers 0 to 0x3B cover the desktop, the Start menu and
// its Programs, the profile folders, Program Files, the Windows and system
// folders and the rest; none of them is ever removed.
constexpr int kLastSpecialFolder = 0x3B;
// These are the attributes that can make a deletion fail; they are cleared once before a single
// retry.
constexpr uint32_t kBlockingAttributes = os::kAttributeReadOnly | os::kAttributeHidden | os::kAttributeSystem;
// Lines of [s]: status prefixes.
constexpr size_t kDeletingPrefix = 8, kRemovingFolderPrefix = 10, kUnregisteringPrefix = 13;

// Key drops trailing backslashes and upper-cases the path. For example, "c:\app\\" becomes
// "C:\APP". A drive root also loses its last backslash: "c:\" becomes "C:", which gives the same
// key as "c:".
std::string Key(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  if (path.size() == 3 && path.back() == '\\' && path[1] == ':') path.pop_back();
  return UpperAscii(path);
}

// Folder of a path, without the trailing backslash; empty at a drive's root.
std::string Parent(const std::string& path) {
  std::string folder = os::FolderOf(path);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Depth counts backslashes. "C:\A\B" gives 2, and "\\srv\share\a" gives 4.
int Depth(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '\\')); }

bool FullPath(const std::string& path) {
  // A drive path needs "X:\" followed by at least one character, and a share path needs "\\"
  // followed by at least three more. Any control character below 0x20 rejects the path.
  const bool drive = path.size() >= 4 && path[1] == ':' && path[2] == '\\';
  const bool share = path.size() >= 5 && path[0] == '\\' && path[1] == '\\';
  if (!drive && !share) return false;
  for (unsigned char c : path)
    if (c < 0x20) return false;
  // A path that climbs out of where it claims to be is not ours.
  return path.find("\\..") == std::string::npos && path.find("\\.\\") == std::string::npos;
}

// A drive's root or a share's, or a folder directly below a drive's root.
bool NearRoot(const std::string& folder) {
  // For a share, "\\srv\share" has depth 3 and "\\srv\share\a" has depth 4. Both count as near the
  // root, which matches a drive's "C:\A" at depth 1.
  if (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\') return Depth(folder) <= 4;
  return Depth(folder) <= 1;
}

// The status prefixes are read from the log's summary lines at the fixed indexes above.
const std::string& SummaryLine(const TUninstallLog& log, size_t line) { return log.summary[line]; }

// Keys such as Software\Microsoft\Windows\CurrentVersion\Uninstall belong to
// the system: five levels or fewer below Software\Microsoft.
bool SystemKey(const std::string& key) {
  const std::string upper = UpperAscii(key);
  // The comparison ignores case. "Software\Microsoft\Windows\CurrentVersion\Uninstall" has four
  // backslashes, so it counts as a system key; a key one level below it has five and does not.
  return upper.rfind("SOFTWARE\\MICROSOFT\\", 0) == 0 && std::count(upper.begin(), upper.end(), '\\') <= 4;
}

std::string Joined(const std::string& folder, const std::string& name) { return os::JoinPath(folder, name); }

}  // namespace

TRemover::TRemover(os::TOs os, os::TRemoval& removal, TInstallLog& log, const TUninstallLog& content,
                   std::string installFolder, std::string ownProgram, std::string logPath, TRemovalView* view)
    : os_(os),
      removal_(removal),
      log_(log),
      content_(content),
      installFolder_(Key(installFolder)),
      installFolderAsGiven_(std::move(installFolder)),
      ownProgram_(std::move(ownProgram)),
      logPath_(std::move(logPath)),
      view_(view) {
  // Each number that resolves to a folder is added; a number that returns an empty path is
  // skipped.
  for (int csidl = 0; csidl <= kLastSpecialFolder; ++csidl) {
    const std::string folder = os_.system.SpecialFolder(csidl);
    if (!folder.empty()) special_.insert(Key(folder));
  }
  for (const std::string& folder : {os_.files.WindowsFolder(), os_.files.SystemFolder(), os_.files.TempPath()})
    if (!folder.empty()) special_.insert(Key(folder));
  // There is one step per item in each list, plus one for RemoveOwnFiles. For example, 2 commands,
  // 10 files and 3 folders give 16.
  total_ = static_cast<int>(content_.commands.size() + content_.components.size() + content_.fonts.size() +
                            content_.files.size() + content_.iniKeys.size() + content_.registry.size() +
                            content_.folders.size()) + 1;
}

void TRemover::Step(const std::string& status) {
  // An empty status leaves the previous status text on screen. Pumping messages keeps the window
  // responsive between items.
  if (view_ && !status.empty()) view_->SetStatus(status);
  ++done_;
  if (view_) view_->SetProgress(done_, total_);
  os_.process.PumpMessages();
}

void TRemover::Fail(const std::string& what) {
  ++outcome_.failures;
  log_.Write(what);
}

bool TRemover::Special(const std::string& folder) const { return special_.count(Key(folder)) != 0; }

bool TRemover::Inside(const std::string& path) const {
  const std::string key = Key(path);
  // The prefix carries a backslash so that "C:\APP2" does not count as inside "C:\APP".
  return key == installFolder_ || key.rfind(installFolder_ + "\\", 0) == 0;
}

// A link (junction, symbolic link, mount point) on the way from the
// installation folder, or from the deepest special folder above the path,
// would lead the removal somewhere the installation never wrote.
bool TRemover::BehindLink(const std::string& path) {
  std::vector<std::string> folders;
  // The walk stops at the installation folder, at a special folder, or at depth 0. Only the
  // folders strictly between that point and the path are checked. For example, with C:\APP
  // installed and the path C:\APP\A\B\f.txt, C:\APP\A\B and C:\APP\A are checked.
  for (std::string folder = Parent(path); !folder.empty() && Depth(folder) >= 1; folder = Parent(folder)) {
    if (Key(folder) == installFolder_ || Special(folder)) break;
    folders.push_back(folder);
  }
  return std::any_of(folders.begin(), folders.end(), [this](const std::string& folder) {
    const uint32_t attributes = removal_.LinkAttributes(folder);
    // A missing folder (kNoAttributes) does not count as a link.
    return attributes != os::kNoAttributes && (attributes & os::kAttributeReparsePoint);
  });
}

void TRemover::RemoveAll() {
  log_.Write("uninstallation from ", Quoted(installFolderAsGiven_));
  for (const auto& extra : content_.extras)
    log_.Write("extra entry ", Quoted(extra.code), " ", Quoted(extra.path), ": passed through");
  RunCommands(true);
  UnregisterComponents();
  // A font the system still holds keeps its file open, so fonts are unloaded
  // before the files go.
  RemoveFonts();
  RemoveFiles();
  RemoveIniKeys();
  RemoveRegistryValues();
  // Folders come after the files, INI and registry phases, so that the earlier phases have emptied
  // them where they could.
  RemoveFolders();
  RunCommands(false);
}

void TRemover::RunCommands(bool before) {
  for (const auto& command : content_.commands) {
    if (command.before != before) continue;
    os::TExecuteRequest request;
    request.file = command.file;
    request.parameters = command.parameters;
    request.show = ReadInteger(command.show);
    request.wait = ReadInteger(command.wait) != 0;
    os::TExecuteResult started = os_.changes.Execute(request);
    if (started.started && started.process)
      while (started.process->Wait(50) == os::TWaitResult::TimedOut) os_.process.PumpMessages();
    log_.Write(before ? "command before " : "command after ", Quoted(command.file), " ",
               Quoted(command.parameters), ": ", started.started ? "started" : "could not be started");
    // Each command is stepped in only one of the two passes, because commands of the other pass
    // are skipped before reaching here; that keeps the count in total_.
    Step("");
  }
}

void TRemover::UnregisterComponents() {
  for (const auto& path : content_.components) {
    // Progress advances before any check, so items that are skipped still count.
    Step(SummaryLine(content_, kUnregisteringPrefix) + path);
    // A component that is missing is logged but is not counted as a failure.
    if (!os_.files.FileExists(path)) {
      log_.Write("component ", Quoted(path), ": already gone");
      continue;
    }
    const os::TComponentOutcome outcome =
        removal_.UnregisterComponent(path, [this] { os_.process.PumpMessages(); });
    if (outcome.result == os::TComponentResult::Registered)
      log_.Write("component ", Quoted(path), ": unregistered");
    else
      Fail("component " + Quoted(path) + ": FAILED to unregister (" + std::to_string(static_cast<int>(outcome.result)) +
           ", code " + std::to_string(outcome.code) + ")");
  }
}

void TRemover::RemoveFonts() {
  // A clear top bit in the version selects the NT fonts key.
  const bool nt = (os_.system.Version() & 0x80000000u) == 0;
  const std::string fontsKey = nt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                                  : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
  bool changed = false;
  for (const auto& font : content_.fonts) {
    Step("");
    const bool unloaded = removal_.UnloadFontResource(font.file);
    // The font change is broadcast once after the loop, and only if at least one font was
    // unloaded.
    changed = changed || unloaded;
    // A font with no name has no value to delete, so it counts as deleted.
    const bool deleted = font.name.empty() || removal_.DeleteRegistryValue(os::kHkeyLocalMachine, fontsKey, font.name);
    if (deleted)
      log_.Write("font ", Quoted(font.name), " ", Quoted(font.file), ": ", unloaded ? "unloaded" : "was not loaded",
                 ", value deleted");
    else
      Fail("font " + Quoted(font.name) + ": FAILED to delete its value");
  }
  if (changed) os_.changes.BroadcastFontChange();
}

bool TRemover::RemoveFile(const std::string& path, bool listed) {
  if (!FullPath(path)) {
    Fail("file " + Quoted(path) + ": FAILED: not a full path");
    return false;
  }
  if (BehindLink(path)) {
    Fail("file " + Quoted(path) + ": NOT removed: it lies behind a link");
    return false;
  }
  // A folder with the file's name is refused. A file that is simply missing counts as done, and
  // its empty parents are still pruned.
  if (!os_.files.FileExists(path)) {
    if (os_.files.FolderExists(path)) {
      Fail("file " + Quoted(path) + ": NOT removed: a folder is there");
      return false;
    }
    log_.Write("file ", Quoted(path), ": already gone");
    RemoveEmptyParents(path);
    return true;
  }
  bool deleted = os_.files.DeleteFile(path);
  if (!deleted) {
    const uint32_t attributes = os_.files.Attributes(path);
    // The retry happens only when a blocking attribute was set and clearing it succeeded. The
    // directory bit is never written back.
    if (attributes != os::kNoAttributes && (attributes & kBlockingAttributes) &&
        os_.files.SetAttributes(path, attributes & ~kBlockingAttributes & ~os::kAttributeDirectory))
      deleted = os_.files.DeleteFile(path);
  }
  if (deleted) {
    log_.Write("file ", Quoted(path), ": deleted");
    RemoveEmptyParents(path);
    return true;
  }
  if (removal_.DeleteAtRestart(path)) {
    // Recording the file here lets EmptyAtRestart treat its folder as empty.
    pending_.insert(Key(path));
    outcome_.restartNeeded = true;
    log_.Write("file ", Quoted(path), ": in use, deleted at the next restart");
    RemoveEmptyParents(path);
    return true;
  }
  Fail(std::string(listed ? "file " : "own file ") + Quoted(path) + ": FAILED to delete");
  return false;
}

void TRemover::RemoveFiles() {
  for (const auto& path : content_.files) {
    Step(SummaryLine(content_, kDeletingPrefix) + path);
    // The program's own file and the log still take their step here, but RemoveOwnFiles deletes
    // them at the very end.
    if (Key(path) == Key(ownProgram_) || Key(path) == Key(logPath_)) continue;  // last of all
    RemoveFile(path, true);
  }
}

bool TRemover::EmptyAtRestart(const std::string& folder) {
  const auto files = os_.files.ListFiles(folder);
  const auto folders = os_.files.ListFolders(folder);
  // An empty listing gives false. The answer is true only when every entry in the folder is
  // already pending deletion at restart.
  if (files.empty() && folders.empty()) return false;
  for (const auto* names : {&files, &folders})
    for (const auto& name : *names)
      if (!pending_.count(Key(Joined(folder, name)))) return false;
  return true;
}

// Upward from a removed item: each folder left empty goes, up to and
// including the installation folder for what lay inside it; outside it the
// walk stops below the special folders and never removes a folder directly
// under a drive's root.
void TRemover::RemoveEmptyParents(const std::string& path) {
  // Whether the walk is inside the installation is decided once, from the removed item itself.
  const bool inside = Inside(path);
  for (std::string folder = Parent(path); !folder.empty(); folder = Parent(folder)) {
    // For example, with C:\APP installed, removing C:\APP\A\f tries C:\APP\A and then C:\APP, and
    // stops after C:\APP. Outside the installation, removing D:\X\Y\f tries D:\X\Y and stops at
    // D:\X, which lies directly under the root.
    if (Special(folder) || (inside && !Inside(folder))) return;
    const bool installFolder = Key(folder) == installFolder_;
    if (!installFolder && NearRoot(folder)) return;
    const uint32_t attributes = removal_.LinkAttributes(folder);
    // A missing folder is stepped over, except the installation folder, which ends the walk.
    if (attributes == os::kNoAttributes) {
      if (installFolder) return;
      continue;
    }
    // A file of that name, or a link, ends the walk.
    if (!(attributes & os::kAttributeDirectory) || (attributes & os::kAttributeReparsePoint)) return;
    if (os_.files.RemoveFolder(folder)) {
      log_.Write("folder ", Quoted(folder), ": removed, it was left empty");
    } else if (EmptyAtRestart(folder) && removal_.DeleteAtRestart(folder)) {
      pending_.insert(Key(folder));
      log_.Write("folder ", Quoted(folder), ": removed at the next restart");
    } else {
      return;
    }
    if (installFolder) return;
  }
}

void TRemover::RemoveIniKeys() {
  for (const auto& ini : content_.iniKeys) {
    Step("");
    if (!FullPath(ini.file) || BehindLink(ini.file)) {
      Fail("INI " + Quoted(ini.file) + ": NOT changed: not a full path, or behind a link");
      continue;
    }
    if (!os_.files.FileExists(ini.file)) {
      log_.Write("INI ", Quoted(ini.file), ": already gone");
      continue;
    }
    if (!removal_.DeleteProfileKey(ini.file, ini.section, ini.key)) {
      Fail("INI " + Quoted(ini.file) + " [" + ini.section + "] " + ini.key + ": FAILED to delete");
      continue;
    }
    log_.Write("INI ", Quoted(ini.file), " [", ini.section, "] ", ini.key, ": deleted");
    // A file left with nothing in it but blanks holds nothing of anyone's.
    auto stream = os_.files.Open(ini.file, os::TOpenMode::Read);
    bool blank = stream != nullptr;
    if (stream) {
      char buffer[4096];
      int64_t got;
      while (blank && (got = stream->Read(buffer, sizeof buffer)) > 0)
        for (int64_t i = 0; i < got && blank; ++i)
          blank = buffer[i] == ' ' || buffer[i] == '\t' || buffer[i] == '\r' || buffer[i] == '\n';
      // The text is blank only if reading reached the end of the file, with got equal to 0. A
      // failed read (a negative count) leaves it not blank.
      blank = blank && got == 0;
    }
    // The stream is closed before the file is deleted.
    stream.reset();
    if (blank && os_.files.DeleteFile(ini.file)) {
      log_.Write("INI ", Quoted(ini.file), ": deleted, it was left empty");
      RemoveEmptyParents(ini.file);
    }
  }
}

void TRemover::RemoveRegistryValues() {
  for (const auto& entry : content_.registry) {
    Step("");
    const int32_t number = ReadInteger(entry.root);
    // The root number is an offset from kRegRootBase.
    const os::TRegRoot root = os::kRegRootBase + static_cast<uint32_t>(number);
    // The key's path without empty levels, as the system reads it.
    std::vector<std::string> levels;
    std::string level;
    // The appended backslash flushes the last level, and doubled backslashes produce no empty
    // level. For example, "Software\\Orv\" gives "Software\Orv".
    for (char c : entry.key + "\\") {
      if (c != '\\') {
        level += c;
      } else if (!level.empty()) {
        levels.push_back(level);
        level.clear();
      }
    }
    std::string key;
    for (const auto& l : levels) key += (key.empty() ? "" : "\\") + l;
    const std::string shown = entry.root + "\\" + key + "\\\\" + entry.valueName;
    // A negative number is rejected before the root is checked.
    if (number < 0 || !os::IsPredefinedRoot(root)) {
      Fail("registry " + Quoted(shown) + ": NOT changed: no such root");
      continue;
    }
    if (!removal_.DeleteRegistryValue(root, key, entry.valueName)) {
      Fail("registry " + Quoted(shown) + ": FAILED to delete");
      continue;
    }
    log_.Write("registry ", Quoted(shown), ": deleted");
    // Upward, never a root nor a key directly under one, nor one of the
    // system's own keys, which may be empty on a fresh system.
    while (levels.size() >= 2 && !SystemKey(key)) {
      const os::TKeyRemoval removed = removal_.RemoveEmptyKey(root, key);
      if (removed == os::TKeyRemoval::Removed) log_.Write("registry key ", Quoted(key), ": removed, it was left empty");
      if (removed != os::TKeyRemoval::Removed && removed != os::TKeyRemoval::Missing) break;
      levels.pop_back();
      key = key.substr(0, key.find_last_of('\\'));
    }
  }
}

void TRemover::RemoveFolders() {
  std::vector<std::string> folders = content_.folders;
  // The folders are sorted deepest first, so that children go before their parents. The stable
  // sort keeps the log's order among folders of equal depth.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return Depth(Key(a)) > Depth(Key(b)); });
  for (const auto& given : folders) {
    Step(SummaryLine(content_, kRemovingFolderPrefix) + given);
    std::string folder = given;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // The appended backslash lets FullPath catch a trailing "\.". For example, "C:\A\." becomes
    // "C:\A\.\", which contains "\.\".
    if (!FullPath(folder + "\\") || Special(folder) || NearRoot(folder)) {
      log_.Write("folder ", Quoted(given), ": kept, a system folder or not a full path");
      continue;
    }
    if (BehindLink(folder)) {
      Fail("folder " + Quoted(given) + ": NOT removed: it lies behind a link");
      continue;
    }
    const uint32_t attributes = removal_.LinkAttributes(folder);
    if (attributes == os::kNoAttributes) {
      log_.Write("folder ", Quoted(given), ": already gone");
      RemoveEmptyParents(folder);
      continue;
    }
    // Here the folder itself is a link, as opposed to one of the folders above it.
    if (attributes & os::kAttributeReparsePoint) {
      Fail("folder " + Quoted(given) + ": NOT removed: a link is there");
      continue;
    }
    if (os_.files.RemoveFolder(folder)) {
      log_.Write("folder ", Quoted(given), ": removed");
      RemoveEmptyParents(folder);
    } else if (EmptyAtRestart(folder) && removal_.DeleteAtRestart(folder)) {
      pending_.insert(Key(folder));
      log_.Write("folder ", Quoted(given), ": removed at the next restart");
      RemoveEmptyParents(folder);
    } else {
      log_.Write("folder ", Quoted(given), ": kept, it still holds something");
    }
  }
}

void TRemover::RemoveOwnFiles() {
  Step("");
  // The log is deleted before the program's own file, and both only if they exist.
  for (const std::string& path : {logPath_, ownProgram_})
    if (!path.empty() && os_.files.FileExists(path)) RemoveFile(path, false);
  log_.Write("uninstallation ended: ", outcome_.failures, " failed, restart ", outcome_.restartNeeded ? "needed" : "not needed");
}

}  // namespace orv
