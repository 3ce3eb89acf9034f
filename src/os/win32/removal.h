// The removal services as Win32 gives them. Components are unregistered in a
// child process, as they were registered (os/win32/components.h): the
// uninstaller starts itself again with "/UNREGSERVER:" and the component's
// path.
#pragma once

#include "os/removal.h"

namespace orv::win32 {

class TWin32Removal : public os::TRemoval {
 public:
  bool DeleteRegistryValue(os::TRegRoot root, const std::string& key, const std::string& name) override;
  os::TKeyRemoval RemoveEmptyKey(os::TRegRoot root, const std::string& key) override;
  os::TComponentOutcome UnregisterComponent(const std::string& path,
                                            const std::function<void()>& whileWaiting) override;
  bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) override;
  bool UnloadFontResource(const std::string& file) override;
  bool DeleteAtRestart(const std::string& path) override;
  uint32_t LinkAttributes(const std::string& path) override;
};

}  // namespace orv::win32
