/*
 * Reads the uninstaller's trailer backwards from the end of its file and parses the uninstall
 * log's sectioned text into typed lists. From the end, the trailer holds a 2-byte little-endian
 * path length, the log path, a 4-byte little-endian image size, then the image; each field is
 * bounded against programSize before it is read. ParseUninstallLog splits the text into sections
 * of numbered lines, maps each section by name onto a list of the log, and then checks the s
 * section's counts against what it collected.
 */
#include "format/uninstall_log_reader.h"

#include <map>

#include "format/settings.h"

namespace orv {

namespace {

bool FullPath(const std::string& path) {
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\';
  const bool share = path.size() >= 5 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  if (!drive && !share) return false;
  for (unsigned char c : path)
    if (c < 0x20) return false;
  return true;
}

bool ReadAt(TStream& file, int64_t at, void* buffer, int64_t count) {
  // A negative position is refused before seeking, and the seek must land exactly on it before any
  // bytes are read.
  return at >= 0 && file.Seek(at) == at && file.ReadExact(buffer, count);
}

}  // namespace

TTrailerRead ReadUninstallerTrailer(TStream& file, int64_t programSize, TUninstallerTrailerData& out) {
  const int64_t size = file.Size();
  int64_t end = size;
  uint8_t lengthBytes[2];
  if (programSize < 0 || end - 2 < programSize || !ReadAt(file, end - 2, lengthBytes, 2))
    return TTrailerRead::Damaged;
  const int64_t pathLength = lengthBytes[0] | (lengthBytes[1] << 8);
  end -= 2;
  // The 4 reserves room for the image size field, so the path and the size field must both lie
  // after the program. A zero length is damaged because the path may not be empty.
  if (pathLength == 0 || end - pathLength - 4 < programSize) return TTrailerRead::Damaged;
  std::string path(static_cast<size_t>(pathLength), '\0');
  if (!ReadAt(file, end - pathLength, path.data(), pathLength)) return TTrailerRead::Damaged;
  end -= pathLength;
  uint8_t sizeBytes[4];
  if (!ReadAt(file, end - 4, sizeBytes, 4)) return TTrailerRead::Damaged;
  end -= 4;
  const int64_t imageSize = static_cast<int64_t>(sizeBytes[0]) | (static_cast<int64_t>(sizeBytes[1]) << 8) |
                            (static_cast<int64_t>(sizeBytes[2]) << 16) | (static_cast<int64_t>(sizeBytes[3]) << 24);
  // The image must fit between the program and the size field. The path is checked only here,
  // after its bytes have been read.
  if (imageSize > end - programSize || !FullPath(path)) return TTrailerRead::Damaged;
  std::vector<uint8_t> image(static_cast<size_t>(imageSize));
  if (imageSize > 0 && !ReadAt(file, end - imageSize, image.data(), imageSize)) return TTrailerRead::Damaged;
  // A non-empty image must start with the BMP signature "BM". An empty image is accepted and
  // leaves headerImage empty.
  if (imageSize > 0 && (imageSize < 2 || image[0] != 'B' || image[1] != 'M')) return TTrailerRead::Damaged;
  out.headerImage = std::move(image);
  out.logPath = std::move(path);
  return TTrailerRead::Found;
}

namespace {

using TSection = std::map<int, std::string>;

struct TRawSection {
  std::string name;
  TSection lines;
};

// The numbered lines 1..n of a list section, in key order; false when a key
// is missing, so that a list with a hole is no list.
bool ListLines(const TSection& section, std::vector<std::string>& out) {
  // A section with n lines must hold exactly keys 1 to n. For example, keys 1, 2 and 4 give a size
  // of 3 and fail at key 3.
  for (int key = 1; key <= static_cast<int>(section.size()); ++key) {
    const auto found = section.find(key);
    if (found == section.end()) return false;
    out.push_back(found->second);
  }
  return true;
}

bool Fields(const TSection& section, int count, std::vector<std::string>& out) {
  // The section must hold exactly count lines keyed 0 to count-1. For count 3, keys 0, 1 and 5
  // pass the size check but fail at key 2.
  if (static_cast<int>(section.size()) != count) return false;
  for (int key = 0; key < count; ++key) {
    const auto found = section.find(key);
    if (found == section.end()) return false;
    out.push_back(found->second);
  }
  return true;
}

bool Digits(const std::string& text) {
  // At most nine digits and no leading zero, so the value fits in int and each number has one
  // spelling; "0" itself passes.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool SplitLines(const std::string& text, std::vector<TRawSection>& sections, std::string& problem) {
  size_t at = 0;
  int lineNumber = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(at, end - at);
    at = last ? text.size() : end + 1;
    ++lineNumber;
    // Dropping one trailing CR makes CR LF and LF line ends read the same. Blank lines are skipped
    // but still counted in lineNumber.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      // The size check refuses "[]", so a section name has at least one character.
      if (line.back() != ']' || line.size() < 3) {
        problem = "line " + std::to_string(lineNumber) + " is not a section header";
        return false;
      }
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const auto equals = line.find('=');
    // A value line needs a section above it and a key of digits before the first '='. The value
    // keeps everything after that, including any further '=' signs.
    if (sections.empty() || equals == std::string::npos || !Digits(line.substr(0, equals))) {
      problem = "line " + std::to_string(lineNumber) + " is not a numbered value";
      return false;
    }
    const int key = std::stoi(line.substr(0, equals));
    if (!sections.back().lines.emplace(key, line.substr(equals + 1)).second) {
      problem = "line " + std::to_string(lineNumber) + " repeats key " + std::to_string(key);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseUninstallLog(const std::string& text, TUninstallLog& out, std::string& problem) {
  std::vector<TRawSection> sections;
  if (!SplitLines(text, sections, problem)) return false;
  // out is cleared only after splitting succeeds, but a section that fails later leaves it partly
  // filled.
  out = {};
  bool seen[4] = {};  // f, e, u, s
  // The counters the numbered sections must follow, by letter.
  std::map<char, int> numbers;
  for (const auto& section : sections) {
    const std::string& name = section.name;
    std::vector<std::string> fields;
    bool ok = true;
    if (name == "f" || name == "e" || name == "u") {
      const int which = name == "f" ? 0 : name == "e" ? 1 : 2;
      ok = !seen[which] && ListLines(section.lines, which == 0 ? out.files : which == 1 ? out.folders : out.components);
      seen[which] = true;
    } else if (name == "s") {
      ok = !seen[3] && Fields(section.lines, kLogSummaryLines, out.summary);
      seen[3] = true;
    } else if (name.size() >= 2 && Digits(name.substr(1)) && std::string("oirban").find(name[0]) != std::string::npos) {
      const char letter = name[0];
      // The numbered sections of each letter must run 1, 2, 3 in the order they appear. For
      // example, [r1] followed by [r3] fails because the counter expects 2.
      ok = std::stoi(name.substr(1)) == ++numbers[letter];
      switch (letter) {
        case 'o':
          ok = ok && Fields(section.lines, 2, fields);
          if (ok) out.extras.push_back({fields[0], fields[1]});
          break;
        case 'i':
          ok = ok && Fields(section.lines, 3, fields);
          if (ok) out.iniKeys.push_back({fields[0], fields[1], fields[2]});
          break;
        case 'r':
          ok = ok && Fields(section.lines, 3, fields);
          if (ok) out.registry.push_back({fields[0], fields[1], fields[2]});
          break;
        case 'b':
        case 'a':
          ok = ok && Fields(section.lines, 4, fields);
          if (ok) out.commands.push_back({letter == 'b', fields[0], fields[1], fields[2], fields[3]});
          break;
        case 'n':
          ok = ok && Fields(section.lines, 2, fields);
          if (ok) out.fonts.push_back({fields[0], fields[1]});
          break;
      }
    } else {
      ok = false;
    }
    if (!ok) {
      problem = "section [" + name + "] is damaged";
      return false;
    }
  }
  // Each of f, e, u and s must appear, and the checks above allow each at most once.
  if (!seen[0] || !seen[1] || !seen[2] || !seen[3]) {
    problem = "the log is incomplete";
    return false;
  }
  // The s section counts what the setup program wrote above it (keys 38 and
  // 41 copy the package's settings, which need not match what it holds).
  const auto& s = out.summary;
  // Each pair is a summary key and the number collected; for example, key 39 must equal the number
  // of files. Commands are counted by the b and a counters, which equal the number of those
  // sections once the pass completes.
  const std::pair<int, size_t> counts[] = {
      {37, out.folders.size()}, {39, out.files.size()}, {42, out.components.size()},
      {43, out.registry.size()}, {44, out.iniKeys.size()}, {45, static_cast<size_t>(numbers['b'])},
      {46, static_cast<size_t>(numbers['a'])}};
  for (const auto& [key, actual] : counts) {
    // Both sides are compared as 32-bit readings. A text such as "3x" reads as 3 and matches three
    // entries.
    if (ReadInteger(s[static_cast<size_t>(key)]) != static_cast<int32_t>(actual)) {
      problem = "the log's count in line " + std::to_string(key) + " of [s] does not match";
      return false;
    }
  }
  return true;
}

}  // namespace orv
