// The registry's writing side as Win32 gives it: keys created or opened with
// full access, the existence test and the typed write of one value.
#include "os/win32/registry.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {

class TWin32WritableKey : public os::TWritableKey {
 public:
  explicit TWin32WritableKey(HKEY key) : key_(key) {}
  // An empty path may hand back the root's own handle, which is not ours to close.
  ~TWin32WritableKey() override {
    if (!os::IsPredefinedRoot(static_cast<os::TRegRoot>(reinterpret_cast<uintptr_t>(key_))))
      RegCloseKey(key_);
  }
  TWin32WritableKey(const TWin32WritableKey&) = delete;
  TWin32WritableKey& operator=(const TWin32WritableKey&) = delete;

  bool ValueExists(const std::string& name) override {
    return RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  bool SetValue(const std::string& name, const os::TRegValue& value) override {
    static const BYTE kNothing = 0;
    const BYTE* data = value.data.empty() ? &kNothing : value.data.data();
    return RegSetValueExA(key_, name.c_str(), 0, static_cast<DWORD>(value.type), data,
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<os::TWritableKey> TWin32Registry::OpenForWriting(os::TRegRoot root,
                                                                 const std::string& path) {
  if (!os::IsPredefinedRoot(root)) return nullptr;
  HKEY key = nullptr;
  const LONG result = RegCreateKeyExA(reinterpret_cast<HKEY>(static_cast<uintptr_t>(root)), path.c_str(), 0,
                                      nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return nullptr;
  return std::make_unique<TWin32WritableKey>(key);
}

}  // namespace orv::win32
