// Shortcuts: where each shortcut entry's file goes, given the wizard's
// choices, and the step that saves them through the shell.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

struct TRunContext;
class TWizardChoices;

// Location codes of a shortcut entry.
enum : int32_t {
  kShortcutStartMenuFolder = 0,  // in the chosen start-menu folder
  kShortcutDesktop = 1,
  kShortcutStartMenu = 2,
  kShortcutQuickLaunch = 3,
  kShortcutFullPath = 4,  // the name is the whole path
};

// The shortcut's full path, or empty when it is not to be made: its check box
// is not checked, its folder is unknown, its name is empty, or the code is
// none of the five. The name arrives expanded.
std::string ShortcutPath(TRunContext& state, const TWizardChoices& wizard, int32_t code,
                         const std::string& name);

// The folder a shortcut starts in: the given one, or the target's folder when
// none is given; without a trailing backslash either way.
std::string ShortcutWorkingFolder(const std::string& given, const std::string& target);

}  // namespace orv
