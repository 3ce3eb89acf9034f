/*
 * Keeps registry keys in one ordered map from "root\PATH" to each key's values, and serves reads
 * through handles that look their key up in that map on every call. MapKey normalises and
 * upper-cases paths, so lookups ignore letter case and stray backslashes. Each key keeps the
 * spelling it was first created with, and each value keeps the spelling it was last set with. The
 * writing helpers create every missing parent before touching a key, so handles can find children
 * by prefix in the sorted map. Handles hold a reference to the map and must not outlive the
 * registry.
 */
#include "os/sim/registry.h"
#include "base/text.h"

namespace orv::sim {

namespace {

// The path without leading, trailing or doubled backslashes.
std::string Normalise(const std::string& path) {
  // For example "\Software\\Acme\" gives "Software\Acme".
  std::string out;
  for (char c : path) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string MapKey(os::TRegRoot root, const std::string& normalisedPath) {
  // The root is written as its decimal number, so the same path under two roots never collides.
  return std::to_string(root) + "\\" + UpperAscii(normalisedPath);
}

class TSimKeyHandle : public os::TRegistryKey {
 public:
  TSimKeyHandle(const std::map<std::string, TSimRegistry::TKey>& keys, std::string mapKey)
      : keys_(keys), mapKey_(std::move(mapKey)) {}

  bool QueryValue(const std::string& name, os::TRegValue& value) override {
    // The key is looked up again on each call, so a handle sees values set after it was opened and
    // finds nothing once its key is gone.
    const auto key = keys_.find(mapKey_);
    if (key == keys_.end()) return false;
    const auto found = key->second.values.find(UpperAscii(name));
    if (found == key->second.values.end()) return false;
    value = found->second.second;
    return true;
  }

  std::vector<std::string> SubkeyNames() override {
    std::vector<std::string> names;
    // A handle on a root already ends with a backslash, because its path is empty.
    const std::string prefix = mapKey_.back() == '\\' ? mapKey_ : mapKey_ + "\\";
    // Keys that start with the prefix sit together in the sorted map, so the walk starts at the
    // first one and stops at the first that does not match. Only keys with no further backslash
    // are direct children: for "1\SOFTWARE\" the key "1\SOFTWARE\ACME" counts and
    // "1\SOFTWARE\ACME\X" does not.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      if (it->first.find('\\', prefix.size()) == std::string::npos) names.push_back(it->second.name);
    }
    return names;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    const auto key = keys_.find(mapKey_);
    if (key != keys_.end())
      for (const auto& [upper, value] : key->second.values) names.push_back(value.first);
    return names;
  }

 private:
  const std::map<std::string, TSimRegistry::TKey>& keys_;
  std::string mapKey_;
};

}  // namespace

std::string KeyName(os::TRegRoot root, const std::string& path) { return MapKey(root, Normalise(path)); }

TSimRegistry::TKey* TSimRegistry::Find(os::TRegRoot root, const std::string& path) {
  const auto found = keys_.find(MapKey(root, Normalise(path)));
  return found == keys_.end() ? nullptr : &found->second;
}

std::unique_ptr<os::TRegistryKey> TSimRegistry::OpenForReading(os::TRegRoot root,
                                                               const std::string& path) {
  if (!os::IsPredefinedRoot(root)) return nullptr;
  const std::string normalised = Normalise(path);
  // A root itself opens even though no map entry stands for it. Any other key must exist and must
  // not be denied. The denial is checked on that key alone, so keys below it still open.
  if (!normalised.empty()) {
    const TKey* key = Find(root, normalised);
    if (!key || key->denied) return nullptr;
  }
  return std::make_unique<TSimKeyHandle>(keys_, MapKey(root, normalised));
}

void TSimRegistry::CreateKey(os::TRegRoot root, const std::string& path) {
  const std::string normalised = Normalise(path);
  size_t end = 0;
  while (end < normalised.size()) {
    // Searching from end+1 steps past the backslash just found, so each pass adds one more prefix:
    // "Software\Acme" makes SOFTWARE and then SOFTWARE\ACME.
    end = normalised.find('\\', end + 1);
    if (end == std::string::npos) end = normalised.size();
    const std::string prefix = normalised.substr(0, end);
    TKey& key = keys_[MapKey(root, prefix)];
    // A first-level prefix has no backslash, so find_last_of gives npos, and npos+1 wraps to 0,
    // which takes the whole prefix. The name is set only when the key is first created.
    if (key.name.empty()) key.name = prefix.substr(prefix.find_last_of('\\') + 1);
  }
}

void TSimRegistry::SetValue(os::TRegRoot root, const std::string& path, const std::string& name,
                            os::TRegValue value) {
  CreateKey(root, path);
  // Setting a value again replaces both its stored spelling and its data.
  keys_[MapKey(root, Normalise(path))].values[UpperAscii(name)] = {name, std::move(value)};
}

void TSimRegistry::SetString(os::TRegRoot root, const std::string& path, const std::string& name,
                             const std::string& text) {
  os::TRegValue value{os::TRegType::String, std::vector<uint8_t>(text.begin(), text.end())};
  // The string is stored with a terminating zero byte, so "ab" takes three bytes.
  value.data.push_back(0);
  SetValue(root, path, name, std::move(value));
}

void TSimRegistry::SetDword(os::TRegRoot root, const std::string& path, const std::string& name,
                            uint32_t number) {
  os::TRegValue value{os::TRegType::Dword, {}};
  // The bytes are little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<uint8_t>(number >> shift));
  SetValue(root, path, name, std::move(value));
}

bool TSimRegistry::KeyExists(os::TRegRoot root, const std::string& path) const {
  return keys_.count(MapKey(root, Normalise(path))) != 0;
}

void TSimRegistry::DenyReading(os::TRegRoot root, const std::string& path) {
  // The key is created, so it exists and is listed among its parent's subkeys, yet OpenForReading
  // refuses it.
  CreateKey(root, path);
  keys_[MapKey(root, Normalise(path))].denied = true;
}

}  // namespace orv::sim
