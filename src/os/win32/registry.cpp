/*
 * Reads the registry. OpenForReading accepts only predefined roots, opens the path with read
 * access and wraps the handle in TWin32Key, which owns the handle and closes it. The key reads one
 * value with its type, or lists subkey or value names by index until the system reports no more
 * items.
 */
#include "os/win32/registry.h"

#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {

// Longest key name the registry allows, plus its terminating 0.
constexpr DWORD kKeyNameSize = 256;
// Longest value name the registry allows, plus its terminating 0.
constexpr DWORD kValueNameSize = 16384;

HKEY RootHandle(os::TRegRoot root) {
  // The root's numeric value is the HKEY itself, so a cast is the whole conversion.
  return reinterpret_cast<HKEY>(static_cast<uintptr_t>(root));
}

class TWin32Key : public os::TRegistryKey {
 public:
  explicit TWin32Key(HKEY key) : key_(key) {}
  // An empty path hands back the root's own handle, which is not ours to close.
  ~TWin32Key() override {
    if (!os::IsPredefinedRoot(static_cast<os::TRegRoot>(reinterpret_cast<uintptr_t>(key_))))
      RegCloseKey(key_);
  }
  TWin32Key(const TWin32Key&) = delete;
  TWin32Key& operator=(const TWin32Key&) = delete;

  bool QueryValue(const std::string& name, os::TRegValue& value) override {
    // The value may grow between asking its size and reading it: ask again.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      // This call passes no buffer and only learns the type and size; a missing value ends here
      // with false.
      if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
      std::vector<uint8_t> data(size);
      // A value of size zero passes a null buffer, since an empty vector may have no data pointer.
      const LONG result = RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                                           size ? data.data() : nullptr, &size);
      if (result == ERROR_MORE_DATA) continue;
      if (result != ERROR_SUCCESS) return false;
      data.resize(size);
      value = {static_cast<os::TRegType>(type), std::move(data)};
      return true;
    }
    // After four rounds in which the value grew each time, the read gives up.
    return false;
  }

  std::vector<std::string> SubkeyNames() override {
    std::vector<std::string> names;
    char name[kKeyNameSize];
    for (DWORD i = 0;; ++i) {
      DWORD length = kKeyNameSize;
      const LONG result = RegEnumKeyExA(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      // ERROR_MORE_DATA means this name did not fit the buffer, so it is skipped and the loop goes
      // on with the next index; any other error ends the list.
      if (result == ERROR_NO_MORE_ITEMS || (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)) break;
      if (result == ERROR_SUCCESS) names.emplace_back(name, length);
    }
    return names;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    std::vector<char> name(kValueNameSize);
    for (DWORD i = 0;; ++i) {
      DWORD length = kValueNameSize;
      const LONG result =
          RegEnumValueA(key_, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS || (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)) break;
      if (result == ERROR_SUCCESS) names.emplace_back(name.data(), length);
    }
    return names;
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<os::TRegistryKey> TWin32Registry::OpenForReading(os::TRegRoot root,
                                                                 const std::string& path) {
  if (!os::IsPredefinedRoot(root)) return nullptr;
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return std::make_unique<TWin32Key>(key);
}

}  // namespace orv::win32
