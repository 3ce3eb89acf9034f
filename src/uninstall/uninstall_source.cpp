/*
 * Finds and loads what the uninstaller removes. ExecutableImageEnd walks the executable's headers
 * to where its section data ends. Bytes past that point are read as the trailer, which gives the
 * header image and the log's path. A file that ends exactly at its image looks instead for a log
 * beside the program, under the program's name with ".ini". The log is then read whole within a
 * size bound and parsed, and its installation folder must be a full folder path. Each failure sets
 * problem and returns a result that names the stage that failed.
 */
#include "uninstall/uninstall_source.h"

namespace orv {

namespace {

// 64 << 20 bytes is 64 MiB; a log that is empty or larger than this is refused before any buffer
// is allocated.
constexpr int64_t kMaxLogSize = 64 << 20;

// Little-endian value of 1 to 4 bytes, read from the last byte down: bytes 0x34, 0x12 give 0x12,
// then 0x1234.
uint32_t LE(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// True only when the seek lands exactly at the offset and every requested byte is read.
bool ReadAt(TStream& file, int64_t at, void* buffer, int64_t count) {
  return file.Seek(at) == at && file.ReadExact(buffer, count);
}

// Accepts "X:\..." or "\\..." paths that end with a backslash and contain no control characters
// and no "\..\" or "\.\" segment. "C:\App\" passes, while "C:\App" and "App\" fail.
bool FullFolder(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  const bool share = path.size() >= 5 && path[0] == '\\' && path[1] == '\\';
  if ((!drive && !share) || path.back() != '\\') return false;
  for (unsigned char c : path)
    if (c < 0x20) return false;
  return path.find("\\..\\") == std::string::npos && path.find("\\.\\") == std::string::npos;
}

}  // namespace

int64_t ExecutableImageEnd(TStream& file) {
  uint8_t dos[64];
  if (!ReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return -1;
  // The 32-bit offset of the next header, stored at 0x3C of the first 64 bytes.
  const int64_t pe = LE(dos + 0x3C, 4);
  uint8_t header[24];
  // Reads 24 bytes there: a four-byte signature that must match, then the header that holds the
  // section count at 6 and the size of the following header at 20.
  if (pe <= 0 || !ReadAt(file, pe, header, sizeof header) || LE(header, 4) != 0x00004550) return -1;
  const uint32_t sections = LE(header + 6, 2);
  const int64_t table = pe + 24 + LE(header + 20, 2);
  int64_t end = 0;
  for (uint32_t s = 0; s < sections; ++s) {
    uint8_t section[40];
    if (!ReadAt(file, table + 40 * s, section, sizeof section)) return -1;
    // Each 40-byte entry gives its raw data size at 16 and file offset at 20. Entries at 0x400
    // with size 0x200 and at 0x600 with size 0x1000 give an end of 0x1600.
    const int64_t raw = LE(section + 20, 4), size = LE(section + 16, 4);
    if (size > 0 && raw + size > end) end = raw + size;
  }
  // With no section holding raw data, the image ends just after the section table.
  if (end == 0) end = table + 40 * static_cast<int64_t>(sections);
  return end <= file.Size() ? end : -1;
}

TSourceResult LoadUninstallSource(os::TFileSystem& files, TStream& program, const std::string& programPath,
                                  TUninstallSource& out, std::string& problem) {
  const int64_t imageEnd = ExecutableImageEnd(program);
  if (imageEnd < 0) {
    problem = "the uninstaller's own file could not be read";
    return TSourceResult::TrailerDamaged;
  }
  // Any byte past the image is taken as a trailer, and a trailer that cannot be read is damage;
  // there is no fallback to the log beside the program.
  if (program.Size() > imageEnd) {
    TUninstallerTrailerData trailer;
    if (ReadUninstallerTrailer(program, imageEnd, trailer) != TTrailerRead::Found) {
      problem = "the uninstall information at the end of the uninstaller is damaged";
      return TSourceResult::TrailerDamaged;
    }
    out.headerImage = std::move(trailer.headerImage);
    out.logPath = std::move(trailer.logPath);
  } else {
    // Only the last extension is cut, so "a.b.exe" looks for "a.b.ini".
    std::string name = os::FileNameOf(programPath);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    out.logPath = os::FolderOf(programPath) + name + ".ini";
  }
  auto log = files.Open(out.logPath, os::TOpenMode::Read);
  if (!log) {
    problem = "the uninstall log " + out.logPath + " is missing or cannot be read";
    return TSourceResult::LogMissing;
  }
  const int64_t size = log->Size();
  // The buffer gets a size only when the reported size is within bounds, so a bad size allocates
  // nothing before the check below rejects it.
  std::string text(static_cast<size_t>(size > 0 && size <= kMaxLogSize ? size : 0), '\0');
  if (size <= 0 || size > kMaxLogSize || !log->ReadExact(text.data(), size)) {
    problem = "the uninstall log " + out.logPath + " cannot be read";
    return TSourceResult::LogDamaged;
  }
  std::string why;
  if (!ParseUninstallLog(text, out.log, why)) {
    problem = "the uninstall log " + out.logPath + " is damaged: " + why;
    return TSourceResult::LogDamaged;
  }
  out.installFolder = out.log.summary[18];
  if (!FullFolder(out.installFolder)) {
    problem = "the uninstall log " + out.logPath + " names no installation folder";
    return TSourceResult::LogDamaged;
  }
  return TSourceResult::Loaded;
}

}  // namespace orv
