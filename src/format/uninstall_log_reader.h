// Reading back what the setup program wrote for the uninstaller: the trailer
// at the end of the uninstaller's file and the uninstall log it leads to.
// Both come from a file anyone with write access to the installation folder
// may have changed, so every length and count is checked before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/stream.h"

namespace orv {

struct TUninstallerTrailerData {
  std::vector<uint8_t> headerImage;  // a BMP file; may be empty
  std::string logPath;
};

enum class TTrailerRead {
  Found,
  Damaged,  // bytes at the end that claim to be a trailer but cannot be one
};

// Reads the trailer from the end of a stream holding the uninstaller's file.
// programSize is the size of the program itself (what precedes any trailer):
// a trailer whose fields would reach into it is damaged, as is a log path that
// is empty, not a full path, or holds control characters.
TTrailerRead ReadUninstallerTrailer(TStream& file, int64_t programSize, TUninstallerTrailerData& out);

struct TLogCommand {
  bool before = true;  // a "b" section; false for an "a" section
  std::string file, parameters, show, wait;
};
struct TLogIniKey {
  std::string file, section, key;
};
struct TLogRegistryValue {
  std::string root;  // the root number as stored
  std::string key, valueName;
};
struct TLogFont {
  std::string name, file;
};
struct TLogExtra {
  std::string code, path;
};

constexpr int kLogSummaryLines = 52;

struct TUninstallLog {
  std::vector<std::string> files;    // [f]
  std::vector<std::string> folders;  // [e]
  std::vector<TLogExtra> extras;     // o sections
  std::vector<std::string> components;  // [u]
  std::vector<TLogIniKey> iniKeys;   // i sections
  std::vector<TLogRegistryValue> registry;  // r sections
  std::vector<TLogCommand> commands; // b and a sections, in the log's order
  std::vector<TLogFont> fonts;       // n sections
  std::vector<std::string> summary;  // [s], keys 0 to 51
};

// Parses the log's text (CR LF or LF line ends). False when it is not a whole
// uninstall log: a section or line of an unknown shape, a numbered section
// without its keys, no complete s section, or counts in the s section that
// disagree with the sections above it, as a truncated or edited log would.
bool ParseUninstallLog(const std::string& text, TUninstallLog& out, std::string& problem);

}  // namespace orv
