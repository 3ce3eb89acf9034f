// The registry as Win32 gives it (advapi32): keys opened for reading only.
#pragma once

#include "os/os.h"

namespace orv::win32 {

class TWin32Registry : public os::TRegistry {
 public:
  std::unique_ptr<os::TRegistryKey> OpenForReading(os::TRegRoot root, const std::string& path) override;
  // Writing (registry_write.cpp).
  std::unique_ptr<os::TWritableKey> OpenForWriting(os::TRegRoot root, const std::string& path) override;
};

}  // namespace orv::win32
