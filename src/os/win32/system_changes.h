// The installation's system changes as Win32 gives them: profile strings,
// shell links, fonts, component registration in a child process, programs
// started through the shell, and the restart.
#pragma once

#include "os/os.h"

namespace orv::win32 {

class TWin32FileSystem;

class TWin32SystemChanges : public os::TSystemChanges {
 public:
  // files holds the program's own file: a registration child then runs only
  // when it is that very file. Without it (the layer's own tests) the child
  // is started unchecked.
  explicit TWin32SystemChanges(const TWin32FileSystem* files = nullptr) : files_(files) {}

  // profile_strings.cpp
  std::string ReadProfileText(const std::string& file, const std::string& section,
                                const std::string& key) override;
  bool WriteProfileText(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value) override;
  // shell_link.cpp
  void BeginShellLinks() override;
  void EndShellLinks() override;
  os::TLinkResult CreateShellLink(const std::string& path, const os::TShellLink& link) override;
  // fonts.cpp
  bool LoadFontResource(const std::string& file) override;
  void BroadcastFontChange() override;
  // components.cpp
  os::TComponentOutcome RegisterComponent(const std::string& path,
                                          const std::function<void()>& whileWaiting) override;
  // commands.cpp
  os::TExecuteResult Execute(const os::TExecuteRequest& request) override;
  bool OpenDocument(const std::string& target) override;
  bool SetCurrentFolder(const std::string& folder) override;
  // restart.cpp
  bool EnableShutdownPrivilege() override;
  bool Restart() override;

 private:
  const TWin32FileSystem* files_;
};

}  // namespace orv::win32
