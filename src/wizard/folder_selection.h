// The rules of choosing the destination and the start-menu folder, apart from
// the controls that show them.
#pragma once

#include <string>
#include <vector>

#include "os/os.h"

namespace orv {

// The destination edit's new text after the folder dialog chose a folder:
// outside the default folder (a plain prefix test, letter case ignored) the
// package's folder name is added; otherwise the chosen folder stands, without
// its trailing backslash but for a drive's root.
std::string DestinationAfterBrowse(const std::string& chosen, const std::string& defaultFolder,
                                   const std::string& addedName);

// The start-menu edit's text after a pick in the list: the picked folder, a
// backslash, and the default folder name; the default alone when nothing was
// picked.
std::string StartMenuAfterPick(const std::string& picked, const std::string& defaultName);

// The folders of the user's Start-menu programs folder, as the file system
// lists them, each name cut to the length a folder name can have.
std::vector<std::string> StartMenuFolders(os::TFileSystem& files, const std::string& programsFolder);

}  // namespace orv
