// The simulated registry's writing side: keys opened for writing create
// themselves and their parents, unless a test has denied writing there.
#include <algorithm>

#include "os/sim/registry.h"

namespace orv::sim {

namespace {

// "root\PATH\" upper-cased, without doubled or outer backslashes, so that a
// key and everything below it share the prefix.
std::string DenialPrefix(os::TRegRoot root, const std::string& path) {
  std::string out = std::to_string(root) + "\\";
  for (char c : path) {
    if (c == '\\' && out.back() == '\\') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (out.back() != '\\') out += '\\';
  return out;
}

class TSimWritableKey : public os::TWritableKey {
 public:
  TSimWritableKey(TSimRegistry& registry, os::TRegRoot root, std::string path)
      : registry_(registry), root_(root), path_(std::move(path)) {}

  bool ValueExists(const std::string& name) override {
    const auto key = registry_.OpenForReading(root_, path_);
    os::TRegValue value;
    return key && key->QueryValue(name, value);
  }

  bool SetValue(const std::string& name, const os::TRegValue& value) override {
    registry_.SetValue(root_, path_, name, value);
    return true;
  }

 private:
  TSimRegistry& registry_;
  os::TRegRoot root_;
  std::string path_;
};

}  // namespace

std::unique_ptr<os::TWritableKey> TSimRegistry::OpenForWriting(os::TRegRoot root,
                                                               const std::string& path) {
  if (!os::IsPredefinedRoot(root)) return nullptr;
  const std::string prefix = DenialPrefix(root, path);
  const bool denied = std::any_of(writeDenied_.begin(), writeDenied_.end(), [&](const std::string& d) {
    return prefix.compare(0, d.size(), d) == 0;
  });
  if (denied) return nullptr;
  CreateKey(root, path);
  return std::make_unique<TSimWritableKey>(*this, root, path);
}

void TSimRegistry::DenyWriting(os::TRegRoot root, const std::string& path) {
  writeDenied_.push_back(DenialPrefix(root, path));
}

}  // namespace orv::sim
