/*
 * Handles the wizard's destination and start-menu folder controls. Free helpers work out what an
 * edit shows after a folder browse or a start-menu pick, and list the existing start-menu folders.
 * TWizard's handlers apply them to the window's slots. Each change in the destination edit updates
 * state_.destinationFolder. The start-menu controls are enabled only when shortcuts are wanted and
 * the package does not fix the folder.
 */
#include "wizard/folder_selection.h"

#include "base/text.h"
#include "engine/macros.h"
#include "format/setting_names.h"
#include "engine/free_space.h"
#include "wizard/wizard.h"

namespace orv {

namespace {

// Longer folder names are cut to 260 characters before they are listed.
constexpr size_t kLongestName = 260;
// Folder number of the user's Start-menu programs folder.
constexpr int kProgramsFolder = 8;
constexpr ui::TColor kGreyText = 0x808080;
constexpr int kBrowsePrompt = 49;

// Compares only the first prefix.size() characters, ASCII case ignored; a text shorter than the
// prefix never matches.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return UpperAscii(text.substr(0, prefix.size())) == UpperAscii(prefix);
}

// An empty folder becomes "\".
std::string WithBackslash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

}  // namespace

// With default "C:\Program Files\App" and added name "App", choosing "D:\Tools" gives
// "D:\Tools\App", while choosing "C:\PROGRAM FILES\App\Sub" keeps that path. With no added name,
// "D:\" is first cut to "D:" and then restored to "D:\".
std::string DestinationAfterBrowse(const std::string& chosen, const std::string& defaultFolder,
                                   const std::string& addedName) {
  std::string text;
  if (!addedName.empty() && !StartsWithIgnoringCase(chosen, defaultFolder)) {
    text = WithBackslash(chosen) + addedName;
  } else {
    text = chosen;
    if (!text.empty() && text.back() == '\\') text.pop_back();
  }
  // A drive letter and its colon alone would name the drive's current folder.
  if (text.size() == 2) text += '\\';
  return text;
}

std::string StartMenuAfterPick(const std::string& picked, const std::string& defaultName) {
  // An empty pick gives the default name alone; a pick of "Tools" with default "App" gives
  // "Tools\App".
  return picked.empty() ? defaultName : picked + "\\" + defaultName;
}

std::vector<std::string> StartMenuFolders(os::TFileSystem& files, const std::string& programsFolder) {
  std::vector<std::string> names;
  // With no programs folder nothing is listed, and the file system is not asked.
  if (programsFolder.empty()) return names;
  for (std::string name : files.ListFolders(programsFolder)) {
    if (name.size() > kLongestName) name.resize(kLongestName);
    names.push_back(std::move(name));
  }
  return names;
}

// The destination folder value behind folder macro 04 follows the edit on
// every page, shown or not.
void TWizard::OnDestinationChanged() {
  state_.destinationFolder = DestinationFolderValue(window_.Edit(TSlot::DestinationEdit).Text());
  // The Next button is checked again only while the destination page is the current one.
  if (CurrentPageIfBuilt() == kDestinationPage) UpdateNext(kDestinationPage);
}

void TWizard::OnBrowse() {
  ui::TEdit& edit = window_.Edit(TSlot::DestinationEdit);
  std::string folder = edit.Text();
  const bool chosen = state_.os.system.BrowseForFolder(window_.Form().Handle(), Message(kBrowsePrompt), folder);
  // A cancelled browse, or one that returns an empty folder, leaves the edit unchanged.
  if (!chosen || folder.empty()) return;
  const TSettings& s = Settings();
  // Macros are expanded first, so the prefix test compares real paths.
  const std::string defaultFolder = ExpandMacros(state_, s.Text(setting::DefaultFolder));
  const std::string addedName = ExpandMacros(state_, s.Text(setting::BrowseFolderName));
  edit.SetText(DestinationAfterBrowse(folder, defaultFolder, addedName));
}

void TWizard::FillStartMenuList() {
  ui::TListView& list = window_.List(TSlot::StartMenuList);
  for (auto& name : StartMenuFolders(state_.os.files, MacroFolder(state_, kProgramsFolder)))
    list.AddItem(std::move(name));
}

void TWizard::OnStartMenuChanged() {
  if (CurrentPageIfBuilt() == kStartMenuPage) UpdateNext(kStartMenuPage);
}

void TWizard::OnStartMenuPick() {
  const std::string picked = window_.List(TSlot::StartMenuList).CurrentItem();
  // The default name is expanded again on each pick, so it follows the current macro values.
  const std::string defaultName = ExpandMacros(state_, Settings().Text(setting::StartMenuFolder));
  window_.Edit(TSlot::StartMenuEdit).SetText(StartMenuAfterPick(picked, defaultName));
}

void TWizard::OnNoShortcutsClicked() {
  const bool noShortcuts = window_.Check(TSlot::NoShortcutsCheck).Checked();
  // A fixed start-menu folder keeps these controls disabled whatever the check box says.
  EnableStartMenuControls(!noShortcuts && !Settings().Flag(setting::StartMenuFixed));
}

// Disabled, the start-menu controls look it: the edit on the button face,
// the list's names in grey.
void TWizard::EnableStartMenuControls(bool enabled) {
  // The label, edit and list are always enabled or disabled together.
  for (TSlot slot : {TSlot::StartMenuLabel, TSlot::StartMenuEdit, TSlot::StartMenuList})
    window_.Control(slot).SetEnabled(enabled);
  window_.Control(TSlot::StartMenuEdit).SetColor(enabled ? ui::kColorWindow : ui::kColorButtonFace);
  window_.List(TSlot::StartMenuList).SetTextColor(enabled ? ui::kColorBlack : kGreyText);
}

}  // namespace orv
