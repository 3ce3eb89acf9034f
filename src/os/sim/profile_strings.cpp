// INI files on the simulated machine, read and written the way the system's
// profile-string functions treat them: sections and keys found ignoring
// letter case, blanks around names and values ignored, a new key added at the
// end of its section, a new section at the end of the file.
#include <algorithm>

#include "os/sim/sim.h"
#include "os/sim/system_changes.h"
#include "base/text.h"

namespace orv::sim {

namespace {

// Blanks are spaces and tabs only, and a line of nothing but blanks gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A line ends at LF, and one CR just before it is dropped, so CRLF and LF files read alike. A last
// line without LF is kept only when it is not empty, so "a\r\nb" gives two lines and "a\r\n" gives
// one.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool IsSectionLine(const std::string& line) { return Trim(line).starts_with("["); }

// The name runs from after "[" to the first "]", or to the end of the line when there is none, and
// is then trimmed, so "  [ Setup ]" matches "setup".
bool IsSection(const std::string& line, const std::string& section) {
  const std::string t = Trim(line);
  if (!t.starts_with("[")) return false;
  const auto close = t.find(']');
  const std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return UpperAscii(name) == UpperAscii(Trim(section));
}

// Only the text before the first "=" counts as the key, and a line without "=" matches no key.
bool IsKey(const std::string& line, const std::string& key) {
  const auto equals = line.find('=');
  return equals != std::string::npos && UpperAscii(Trim(line.substr(0, equals))) == UpperAscii(Trim(key));
}

// The range of lines of a section: its header and the lines up to the next
// section; npos when the file has no such section.
struct TSectionRange {
  size_t header = std::string::npos;
  size_t end = 0;
};

// Only the first header with the name is used. The end is the index of the next header or the line
// count, so for ["[A]","x=1","[B]"] and section A the range is header 0, end 2.
TSectionRange FindSection(const std::vector<std::string>& lines, const std::string& section) {
  TSectionRange range;
  for (size_t i = 0; i < lines.size() && range.header == std::string::npos; ++i)
    if (IsSection(lines[i], section)) range.header = i;
  if (range.header == std::string::npos) return range;
  range.end = range.header + 1;
  while (range.end < lines.size() && !IsSectionLine(lines[range.end])) ++range.end;
  return range;
}

// One matching pair of double or single quotes is removed; a lone quote or a mixed pair stays.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// entry is "key=value". An existing key line in the section is overwritten in place. Otherwise the
// entry goes after the section's last non-blank line, so blank lines before the next header stay
// there: ["[A]","x=1","","[B]"] with y=2 gives ["[A]","x=1","y=2","","[B]"]. A missing section is
// appended, with its name as given.
void AddKey(std::vector<std::string>& lines, const std::string& section, const std::string& entry) {
  const TSectionRange range = FindSection(lines, section);
  if (range.header == std::string::npos) {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
    return;
  }
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (IsKey(lines[i], entry.substr(0, entry.find('=')))) {
      lines[i] = entry;
      return;
    }
  size_t last = range.end;
  while (last > range.header + 1 && Trim(lines[last - 1]).empty()) --last;
  lines.insert(lines.begin() + static_cast<long>(last), entry);
}

}  // namespace

std::string TSimSystemChanges::ReadProfileText(const std::string& file, const std::string& section,
                                                 const std::string& key) {
  // The call is logged before any check, so failed reads also appear in events.
  events.push_back("GetPrivateProfileString " + file + " [" + section + "] " + key);
  // A missing file, section or key all give an empty string, the same as an empty value.
  if (!files_.FileExists(file)) return {};
  const auto lines = SplitLines(files_.ReadFile(file));
  const TSectionRange range = FindSection(lines, section);
  if (range.header == std::string::npos) return {};
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (IsKey(lines[i], key)) return Unquoted(Trim(lines[i].substr(lines[i].find('=') + 1)));
  return {};
}

bool TSimSystemChanges::WriteProfileText(const std::string& file, const std::string& section,
                                           const std::string& key, const std::string& value) {
  events.push_back("WritePrivateProfileString " + file + " [" + section + "] " + key + "=" + value);
  // Fails when the path is a folder or its containing folder is missing; a missing file itself is
  // created.
  if (files_.FolderExists(file) || !files_.FolderExists(os::FolderOf(file))) return false;
  std::vector<std::string> lines;
  if (files_.FileExists(file)) lines = SplitLines(files_.ReadFile(file));
  AddKey(lines, section, key + "=" + value);
  std::string text;
  // The whole file is rewritten with CRLF after every line, the last one included.
  for (const auto& line : lines) text += line + "\r\n";
  auto stream = files_.Open(file, os::TOpenMode::Create);
  if (!stream) return false;
  // True only when every byte was written.
  return stream->Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
}

// As the system's profile functions: the key's line goes, and a section left
// without any line goes with its header.
bool TSimSystemChanges::DeleteProfileKey(const std::string& file, const std::string& section,
                                         const std::string& key) {
  events.push_back("DeleteProfileKey " + file + " [" + section + "] " + key);
  // A missing file or section counts as success and nothing is written.
  if (!files_.FileExists(file)) return true;
  auto lines = SplitLines(files_.ReadFile(file));
  TSectionRange range = FindSection(lines, section);
  if (range.header == std::string::npos) return true;
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (IsKey(lines[i], key)) {
      lines.erase(lines.begin() + static_cast<long>(i));
      // end moves back one so that the range still stops at the next header.
      --range.end;
      break;
    }
  bool holdsLines = false;
  // When only blank lines are left, or none, the header and those blanks are dropped. This runs
  // even when the key was not found, so a section that was already empty also goes.
  for (size_t i = range.header + 1; i < range.end; ++i) holdsLines = holdsLines || !Trim(lines[i]).empty();
  if (!holdsLines)
    lines.erase(lines.begin() + static_cast<long>(range.header), lines.begin() + static_cast<long>(range.end));
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  auto stream = files_.Open(file, os::TOpenMode::Create);
  return stream && stream->Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
}

}  // namespace orv::sim
