#include "os/sim/removal.h"

#include <algorithm>
#include <filesystem>

#include "base/text.h"

namespace orv::sim {

namespace fs = std::filesystem;

namespace {

std::string Normalise(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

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
  for (const auto& denied : writeDenied_)
    if ((std::to_string(root) + "\\" + UpperAscii(Normalise(path)) + "\\").compare(0, denied.size(), denied) == 0)
      return false;
  return key->values.erase(UpperAscii(name)) != 0;
}

bool TSimRegistry::DeleteEmptyKey(os::TRegRoot root, const std::string& path) {
  const std::string mapKey = std::to_string(root) + "\\" + UpperAscii(Normalise(path));
  const auto found = keys_.find(mapKey);
  if (found == keys_.end() || found->second.denied || !found->second.values.empty()) return false;
  const auto next = std::next(found);
  if (next != keys_.end() && next->first.compare(0, mapKey.size() + 1, mapKey + "\\") == 0) return false;
  for (const auto& denied : writeDenied_)
    if ((mapKey + "\\").compare(0, denied.size(), denied) == 0) return false;
  keys_.erase(found);
  return true;
}

std::vector<std::string> TSimRegistry::Snapshot() const {
  std::vector<std::string> lines;
  for (const auto& [path, key] : keys_) {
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
  if (!open || !open->QueryValue(name, value)) return true;
  return machine_.registry.DeleteValue(root, key, name);
}

os::TKeyRemoval TSimRemoval::RemoveEmptyKey(os::TRegRoot root, const std::string& key) {
  if (!os::IsPredefinedRoot(root)) return os::TKeyRemoval::Failed;
  const auto open = machine_.registry.OpenForReading(root, key);
  if (!machine_.registry.KeyExists(root, key)) return os::TKeyRemoval::Missing;
  if (!open) return os::TKeyRemoval::Failed;
  if (!open->ValueNames().empty() || !open->SubkeyNames().empty()) return os::TKeyRemoval::NotEmpty;
  if (!machine_.registry.DeleteEmptyKey(root, key)) return os::TKeyRemoval::Failed;
  removedKeys.push_back(std::to_string(root) + "\\" + key);
  return os::TKeyRemoval::Removed;
}

os::TComponentOutcome TSimRemoval::UnregisterComponent(const std::string& path,
                                                       const std::function<void()>& whileWaiting) {
  machine_.changes.events.push_back("UnregisterComponent " + path);
  unregistrations.push_back(path);
  if (whileWaiting) whileWaiting();
  if (!machine_.files.FileExists(path)) return {os::TComponentResult::NotLoaded, 0};
  if (failingUnregistrations.count(UpperAscii(path))) return {os::TComponentResult::Refused, 0x80004005u};
  return {os::TComponentResult::Registered, 0};
}

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsHeader(const std::string& line) { return Trim(line).starts_with("["); }

std::string HeaderName(const std::string& line) {
  const std::string t = Trim(line);
  const auto close = t.find(']');
  return UpperAscii(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
}

}  // namespace

// As the system's profile functions: the key's line goes, and a section left
// without any line goes with its header.
bool TSimRemoval::DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
  machine_.changes.events.push_back("DeleteProfileKey " + file + " [" + section + "] " + key);
  if (!machine_.files.FileExists(file)) return true;
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : machine_.files.ReadFile(file)) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  size_t header = lines.size();
  for (size_t i = 0; i < lines.size() && header == lines.size(); ++i)
    if (IsHeader(lines[i]) && HeaderName(lines[i]) == UpperAscii(Trim(section))) header = i;
  if (header == lines.size()) return true;
  size_t end = header + 1;
  while (end < lines.size() && !IsHeader(lines[end])) ++end;
  for (size_t i = header + 1; i < end; ++i) {
    const auto equals = lines[i].find('=');
    if (equals != std::string::npos && UpperAscii(Trim(lines[i].substr(0, equals))) == UpperAscii(Trim(key))) {
      lines.erase(lines.begin() + static_cast<long>(i));
      --end;
      break;
    }
  }
  bool holdsLines = false;
  for (size_t i = header + 1; i < end; ++i) holdsLines = holdsLines || !Trim(lines[i]).empty();
  if (!holdsLines) lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  auto stream = machine_.files.Open(file, os::TOpenMode::Create);
  return stream && stream->Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
}

bool TSimRemoval::UnloadFontResource(const std::string& file) {
  machine_.changes.events.push_back("RemoveFontResource " + file);
  unloadedFonts.push_back(file);
  auto& fonts = machine_.changes.fonts;
  const auto found = std::find_if(fonts.begin(), fonts.end(),
                                  [&](const std::string& f) { return UpperAscii(f) == UpperAscii(file); });
  if (found == fonts.end()) return false;
  fonts.erase(found);
  return true;
}

bool TSimRemoval::DeleteAtRestart(const std::string& path) {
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
