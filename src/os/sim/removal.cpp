/*
 * Implements the registry's deletion and snapshot methods, and the removal services of a simulated
 * machine. TSimRemoval sends registry removals through machine_.registry: it first reads the key
 * with OpenForReading and then deletes. It passes profile-key deletion on to machine_.changes. It
 * also keeps public lists of components, fonts, restart deletions and removed keys for tests to
 * check. A value that is already missing counts as removed, while read or write denials set up on
 * the registry turn into failures.
 */
#include "os/sim/removal.h"

#include <algorithm>
#include <filesystem>

#include "base/text.h"

namespace orv::sim {

namespace fs = std::filesystem;

namespace {

// Each byte gives two lowercase digits, high half first: 0x3a gives "3a", and an empty vector
// gives "".
std::string Hex(const std::vector<uint8_t>& data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

bool TSimRegistry::DeleteValue(os::TRegRoot root, const std::string& path, const std::string& name) {
  TKey* key = Find(root, path);
  if (!key || key->denied) return false;
  // The key's path gets a trailing backslash, so the denial prefix "1\A\" matches that key and the
  // keys below it but not "1\AB".
  for (const auto& denied : writeDenied_)
    if ((KeyName(root, path) + "\\").compare(0, denied.size(), denied) == 0)
      return false;
  return key->values.erase(UpperAscii(name)) != 0;
}

bool TSimRegistry::DeleteEmptyKey(os::TRegRoot root, const std::string& path) {
  const std::string mapKey = KeyName(root, path);
  const auto found = keys_.find(mapKey);
  // Fails for a missing or read-denied key, and for one that still has values.
  if (found == keys_.end() || found->second.denied || !found->second.values.empty()) return false;
  const auto next = std::next(found);
  // Only the entry right after the key in map order is checked for the key's path followed by a
  // backslash.
  if (next != keys_.end() && next->first.compare(0, mapKey.size() + 1, mapKey + "\\") == 0) return false;
  for (const auto& denied : writeDenied_)
    if ((mapKey + "\\").compare(0, denied.size(), denied) == 0) return false;
  keys_.erase(found);
  return true;
}

std::vector<std::string> TSimRegistry::Snapshot() const {
  std::vector<std::string> lines;
  for (const auto& [path, key] : keys_) {
    // Lines follow map order, so keys appear sorted by upper-cased path, each followed by its
    // values. A DWORD 1 named Count under "1\A" gives "1\A\\Count=T:01000000", where T is the
    // type's number.
    lines.push_back(path);
    for (const auto& [upper, value] : key.values)
      lines.push_back(path + "\\\\" + value.first + "=" + std::to_string(static_cast<uint32_t>(value.second.type)) +
                      ":" + Hex(value.second.data));
  }
  return lines;
}

bool TSimRemoval::DeleteRegistryValue(os::TRegRoot root, const std::string& key, const std::string& name) {
  if (!os::IsPredefinedRoot(root)) return false;
  const auto open = machine_.registry.OpenForReading(root, key);
  os::TRegValue value;
  // A key that is missing or can't be read, or a value that isn't there, counts as success and
  // nothing is deleted; a write denial still makes DeleteValue fail.
  if (!open || !open->QueryValue(name, value)) return true;
  return machine_.registry.DeleteValue(root, key, name);
}

os::TKeyRemoval TSimRemoval::RemoveEmptyKey(os::TRegRoot root, const std::string& key) {
  if (!os::IsPredefinedRoot(root)) return os::TKeyRemoval::Failed;
  // The key is opened first, but a missing key is reported as Missing before a failed open counts
  // as Failed. So only an existing but unreadable key fails at the next check.
  const auto open = machine_.registry.OpenForReading(root, key);
  if (!machine_.registry.KeyExists(root, key)) return os::TKeyRemoval::Missing;
  if (!open) return os::TKeyRemoval::Failed;
  if (!open->ValueNames().empty() || !open->SubkeyNames().empty()) return os::TKeyRemoval::NotEmpty;
  if (!machine_.registry.DeleteEmptyKey(root, key)) return os::TKeyRemoval::Failed;
  // The key is recorded as passed in, not normalised.
  removedKeys.push_back(std::to_string(root) + "\\" + key);
  return os::TKeyRemoval::Removed;
}

os::TComponentOutcome TSimRemoval::UnregisterComponent(const std::string& path,
                                                       const std::function<void()>& whileWaiting) {
  // The call is recorded and whileWaiting is run before the file is checked, so every call shows
  // up even when nothing is loaded.
  machine_.changes.events.push_back("UnregisterComponent " + path);
  unregistrations.push_back(path);
  if (whileWaiting) whileWaiting();
  if (!machine_.files.FileExists(path)) return {os::TComponentResult::NotLoaded, 0};
  // Refusal is decided by the exact upper-cased path, so another spelling of the same file is not
  // refused.
  if (failingUnregistrations.count(UpperAscii(path))) return {os::TComponentResult::Refused, 0x80004005u};
  return {os::TComponentResult::Registered, 0};
}

bool TSimRemoval::DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
  return machine_.changes.DeleteProfileKey(file, section, key);
}

bool TSimRemoval::UnloadFontResource(const std::string& file) {
  machine_.changes.events.push_back("RemoveFontResource " + file);
  unloadedFonts.push_back(file);
  auto& fonts = machine_.changes.fonts;
  // Only the first entry that matches, ignoring case, is removed; the call is recorded even when
  // no font matched.
  const auto found = std::find_if(fonts.begin(), fonts.end(),
                                  [&](const std::string& f) { return UpperAscii(f) == UpperAscii(file); });
  if (found == fonts.end()) return false;
  fonts.erase(found);
  return true;
}

bool TSimRemoval::DeleteAtRestart(const std::string& path) {
  // symlink_status also counts a link whose target is gone. Nothing is deleted here; the path is
  // only recorded.
  if (!fs::exists(fs::symlink_status(machine_.files.HostPath(path)))) return false;
  deletedAtRestart.push_back(path);
  return true;
}

uint32_t TSimRemoval::LinkAttributes(const std::string& path) {
  const fs::path host = machine_.files.HostPath(path);
  std::error_code ec;
  const auto status = fs::symlink_status(host, ec);
  if (ec || !fs::exists(status)) return os::kNoAttributes;
  if (fs::is_symlink(status))
    return os::kAttributeReparsePoint | (fs::is_directory(host, ec) ? os::kAttributeDirectory : 0);
  return machine_.files.Attributes(path);
}

}  // namespace orv::sim
