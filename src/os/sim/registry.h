// The simulated machine's registry: typed values in memory under the
// predefined roots, with helpers that let tests set up and inspect keys.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/os.h"

namespace orv::sim {

// The key under which the simulated registry keeps a path of a root: the
// root's number, a backslash and the path upper-cased, without leading,
// trailing or doubled backslashes.
std::string KeyName(os::TRegRoot root, const std::string& path);

class TSimRegistry : public os::TRegistry {
 public:
  std::unique_ptr<os::TRegistryKey> OpenForReading(os::TRegRoot root, const std::string& path) override;
  // Writing (registry_write.cpp).
  std::unique_ptr<os::TWritableKey> OpenForWriting(os::TRegRoot root, const std::string& path) override;

  // Test helpers. Setting a value creates its key and every missing parent.
  void CreateKey(os::TRegRoot root, const std::string& path);
  void SetValue(os::TRegRoot root, const std::string& path, const std::string& name, os::TRegValue value);
  void SetString(os::TRegRoot root, const std::string& path, const std::string& name, const std::string& text);
  void SetDword(os::TRegRoot root, const std::string& path, const std::string& name, uint32_t number);
  bool KeyExists(os::TRegRoot root, const std::string& path) const;
  size_t KeyCount() const { return keys_.size(); }
  // Keys whose opening is refused, as for a key the user may not read.
  void DenyReading(os::TRegRoot root, const std::string& path);
  // Keys that may be neither created nor written, with everything below
  // them, as machine-wide keys are for a standard user.
  void DenyWriting(os::TRegRoot root, const std::string& path);
  // Removal (removal.cpp): false when the value or key is missing, writing
  // there is denied, or the key still holds something.
  bool DeleteValue(os::TRegRoot root, const std::string& path, const std::string& name);
  bool DeleteEmptyKey(os::TRegRoot root, const std::string& path);
  // Every key with its values, as lines "root\path" and "root\path\\name=type:data",
  // for comparing the registry before and after.
  std::vector<std::string> Snapshot() const;

  struct TKey {
    std::string name;  // the last component as created
    std::map<std::string, std::pair<std::string, os::TRegValue>> values;  // by upper-cased name
    bool denied = false;
  };

 private:
  TKey* Find(os::TRegRoot root, const std::string& path);
  std::map<std::string, TKey> keys_;  // by upper-cased "root\path"
  std::vector<std::string> writeDenied_;  // upper-cased "root\path\"
};

}  // namespace orv::sim
