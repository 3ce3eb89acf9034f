#include "engine/shortcuts.h"

#include "engine/macros.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "engine/system_steps.h"

namespace orv {

namespace {

// Folder macros of the shortcut folders.
constexpr int kDesktopFolder = 6;
constexpr int kQuickLaunchFolder = 7;
constexpr int kProgramsFolder = 8;
constexpr int kStartMenuFolder = 9;

// The folder of a location code, or empty when the user's choices leave the
// shortcut out. A lookup that comes back empty leaves it out too: a shortcut
// must never land in a folder the package did not mean, such as the drive's
// root.
std::string LocationFolder(TRunContext& state, const TWizardChoices& wizard, int32_t code) {
  switch (code) {
    case kShortcutStartMenuFolder: {
      if (wizard.NoShortcuts()) return {};
      const std::string programs = MacroFolder(state, kProgramsFolder);
      return programs.empty() ? std::string() : programs + "\\" + wizard.StartMenuFolder();
    }
    case kShortcutDesktop: return wizard.DesktopShortcut() ? MacroFolder(state, kDesktopFolder) : std::string();
    case kShortcutStartMenu:
      return wizard.StartMenuShortcut() ? MacroFolder(state, kStartMenuFolder) : std::string();
    case kShortcutQuickLaunch:
      return wizard.QuickLaunchShortcut() ? MacroFolder(state, kQuickLaunchFolder) : std::string();
    default: return {};
  }
}

std::string WithoutTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

os::TShellLink LinkOf(TRunContext& state, const TShortcutEntry& shortcut) {
  os::TShellLink link;
  link.target = ExpandMacros(state, shortcut.target);
  link.arguments = ExpandMacros(state, shortcut.arguments);
  link.description = ExpandMacros(state, shortcut.description);
  link.iconFile = ExpandMacros(state, shortcut.iconFile);
  link.iconIndex = link.iconFile.empty() ? 0 : shortcut.iconIndex;
  link.workingFolder = ShortcutWorkingFolder(ExpandMacros(state, shortcut.workingFolder), link.target);
  return link;
}

const char* Describe(os::TLinkResult result) {
  switch (result) {
    case os::TLinkResult::Saved: return "saved";
    case os::TLinkResult::NotSaved: return "FAILED: could not be saved";
    case os::TLinkResult::NoLinkObject: return "FAILED: the shell's link object is not available";
  }
  return "";
}

// Saves one shortcut; returns the number of failed items.
int MakeShortcut(TStepContext& context, const TEntryList& entries, int32_t e) {
  TRunContext& state = context.state;
  const TShortcutEntry shortcut = ReadShortcutEntry(entries, e);
  const std::string name = ExpandMacros(state, shortcut.name);
  const std::string path = ShortcutPath(state, context.wizard, shortcut.location.value, name);
  if (path.empty()) {
    state.log.Write("shortcut ", e + 1, " ", Quoted(name), ": not made (location ", Quoted(shortcut.location.text),
                    " not chosen or not available)");
    return 0;
  }
  os::CreateFolders(state.os.files, os::FolderOf(path));
  const os::TLinkResult result = state.os.changes.CreateShellLink(path, LinkOf(state, shortcut));
  // The uninstaller is told of every shortcut the link object tried to save:
  // deleting one that is not there does no harm.
  if (result != os::TLinkResult::NoLinkObject) context.installedFiles.Add(path);
  state.log.Write("shortcut ", e + 1, " ", Quoted(path), ": ", Describe(result));
  return result == os::TLinkResult::Saved ? 0 : 1;
}

}  // namespace

std::string ShortcutPath(TRunContext& state, const TWizardChoices& wizard, int32_t code,
                         const std::string& name) {
  if (name.empty()) return {};
  if (code == kShortcutFullPath) return name;
  const std::string folder = LocationFolder(state, wizard, code);
  if (folder.empty()) return {};
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

std::string ShortcutWorkingFolder(const std::string& given, const std::string& target) {
  return WithoutTrailingBackslash(given.empty() ? os::FolderOf(target) : given);
}

int RunShortcutStep(TStepContext& context) {
  TRunContext& state = context.state;
  const TEntryList& entries = state.record.lists[kSectionShortcuts];
  state.os.changes.BeginShellLinks();
  int failed = 0;
  for (int32_t e = 0; e < HeldEntries(entries); ++e) {
    failed += MakeShortcut(context, entries, e);
    context.progress.Step();
  }
  state.os.changes.EndShellLinks();
  return failed;
}

}  // namespace orv
