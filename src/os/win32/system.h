// System services as Win32 gives them: version, user language, the
// administrator check, top-level windows, long and display names of paths,
// opening documents, and the clock.
#pragma once

#include "os/os.h"

namespace orv::win32 {

class TWin32System : public os::TSystem {
 public:
  uint32_t Version() override;
  uint16_t UserLanguage() override;
  bool IsAdministrator() override;
  std::vector<os::TTopWindow> TopLevelWindows() override;
  void PostCloseRequest(os::TWindow window) override;
  bool LongFileName(const std::string& path, std::string& name) override;
  std::string DisplayName(const std::string& path) override;
  bool ShellOpen(os::TWindow owner, const std::string& target) override;
  os::TLocalTime LocalTime() override;
  // Names and folders (shell.cpp).
  std::string ShortPathName(const std::string& path) override;
  std::string UserName() override;
  std::string ComputerName() override;
  std::string SpecialFolder(int csidl) override;
  // The folder dialog (folder_dialog.cpp).
  bool BrowseForFolder(os::TWindow owner, const std::string& prompt, std::string& folder) override;
};

}  // namespace orv::win32
