#include "engine/macros.h"

#include <array>
#include <cstring>

#include "engine/registry_variables.h"
#include "engine/run_context.h"

namespace orv {

namespace {

// Where the value of a macro number comes from.
enum class TSource {
  Empty,
  Special,  // a special folder of the shell, by its CSIDL number
  ProgramFiles,
  Windows,
  System,
  Install,
  Temp,
  QuickLaunch,
  SystemDrive,
  SetupFolder,
  UserName,
  LanguageName,
  ComputerName,
};

struct TMacro {
  TSource source;
  int csidl;
};

constexpr TMacro kEmpty{TSource::Empty, 0};
constexpr TMacro Special(int csidl) { return {TSource::Special, csidl}; }

// Numbers 0 to 40; 41 to 80 are the short forms of 1 to 40, 81 to 100 the
// registry variables.
constexpr std::array<TMacro, 41> kMacros = {{
    kEmpty,                        // 00
    {TSource::ProgramFiles, 38},   // 01 Program Files
    {TSource::Windows, 0},         // 02
    {TSource::System, 0},          // 03
    {TSource::Install, 0},         // 04 the destination folder
    {TSource::Temp, 0},            // 05
    Special(0),                    // 06 desktop
    {TSource::QuickLaunch, 0},     // 07
    Special(2),                    // 08 Start-menu programs
    Special(11),                   // 09 Start menu
    Special(5),                    // 10 documents
    Special(6),                    // 11 favorites
    Special(9),                    // 12 Send To
    Special(40),                   // 13 user profile
    Special(7),                    // 14 Startup
    Special(20),                   // 15 fonts
    Special(43),                   // 16 common program files
    {TSource::SystemDrive, 0},     // 17
    {TSource::SetupFolder, 0},     // 18
    kEmpty,                        // 19 the disk number of disk file names
    {TSource::UserName, 0},        // 20
    {TSource::LanguageName, 0},    // 21
    {TSource::ComputerName, 0},    // 22
    kEmpty, kEmpty, kEmpty,        // 23 to 25
    Special(26),                   // 26 application data
    Special(35),                   // 27 all users' application data
    Special(25),                   // 28 all users' desktop
    Special(46),                   // 29 all users' documents
    Special(31),                   // 30 all users' favorites
    Special(23),                   // 31 all users' Start-menu programs
    Special(22),                   // 32 all users' Start menu
    Special(24),                   // 33 all users' Startup
    Special(21),                   // 34 templates
    Special(45),                   // 35 all users' templates
    kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,  // 36 to 40
}};

constexpr int kShortFormFirst = 41;
constexpr int kShortFormLast = 80;
constexpr int kShortFormOffset = 40;
constexpr int kRegistryFirst = 81;
constexpr int kRegistryLast = 100;
constexpr int kCsidlAppData = 26;

// A package's text holds a handful of macros, and values that hold macros
// add a few more: 256 replacements lie far beyond any real text, and stop a
// value that reproduces its own macro after at most 256 copies of it.
constexpr int kMaxPasses = 256;

std::string DropTrailingBackslash(std::string text) {
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

std::string ProgramFiles(TRunContext& state) {
  const std::string folder = state.os.system.SpecialFolder(38);
  if (!folder.empty()) return folder;
  const std::string windows = state.os.files.WindowsFolder();
  return windows.empty() ? std::string() : windows.substr(0, 1) + ":\\Program Files";
}

// The folder the user's Quick Launch shortcuts live in; empty unless it
// exists, so that callers leave those shortcuts out.
std::string QuickLaunch(TRunContext& state) {
  std::string folder;
  const auto key = state.os.registry.OpenForReading(
      os::kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups");
  os::TRegValue value;
  if (key && key->QueryValue("Quick Launch", value)) folder = StringValueText(value);
  if (folder.empty()) {
    const std::string appData = state.os.system.SpecialFolder(kCsidlAppData);
    if (appData.empty()) return {};
    folder = DropTrailingBackslash(appData) + "\\Microsoft\\Internet Explorer\\Quick Launch";
  }
  return state.os.files.FolderExists(folder) ? folder : std::string();
}

std::string RegistryVariable(TRunContext& state, int number) {
  const size_t index = static_cast<size_t>(number - kRegistryFirst);
  return index < state.registryVariables.size() ? state.registryVariables[index] : std::string();
}

std::string TableValue(TRunContext& state, const TMacro& macro) {
  switch (macro.source) {
    case TSource::Empty: return {};
    case TSource::Special: return state.os.system.SpecialFolder(macro.csidl);
    case TSource::ProgramFiles: return ProgramFiles(state);
    case TSource::Windows: return state.os.files.WindowsFolder();
    case TSource::System: return state.os.files.SystemFolder();
    case TSource::Install: return state.destinationFolder;
    case TSource::Temp: return state.os.files.TempPath();
    case TSource::QuickLaunch: return QuickLaunch(state);
    case TSource::SystemDrive: return state.os.files.WindowsFolder().substr(0, 3);
    case TSource::SetupFolder: return os::FolderOf(state.os.files.ModulePath());
    case TSource::UserName: return state.os.system.UserName();
    case TSource::LanguageName: return state.startup.languageName;
    case TSource::ComputerName: return state.os.system.ComputerName();
  }
  return {};
}

// The number a macro's code stands for: the (up to) two characters after the
// marker read as an integer, so "4\" reads as 4 and an empty code as 0.
int MacroNumber(const std::string& code) { return ReadInteger(code) & 0xFF; }

}  // namespace

std::string MacroFolder(TRunContext& state, int number) {
  std::string value;
  if (number >= 0 && number < static_cast<int>(kMacros.size()))
    value = TableValue(state, kMacros[static_cast<size_t>(number)]);
  else if (number >= kRegistryFirst && number <= kRegistryLast)
    value = RegistryVariable(state, number);
  return DropTrailingBackslash(std::move(value));
}

std::string ExpandMacros(TRunContext& state, const std::string& text) {
  const size_t markerSize = std::strlen(kMacroMarker);
  std::string result = text;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const size_t at = result.find(kMacroMarker);
    if (at == std::string::npos) break;
    const std::string code = result.substr(at + markerSize, 2);
    const int number = MacroNumber(code);
    std::string value;
    if (number >= kShortFormFirst && number <= kShortFormLast) {
      const std::string folder = MacroFolder(state, number - kShortFormOffset);
      if (!folder.empty()) value = state.os.system.ShortPathName(folder);
    } else {
      value = MacroFolder(state, number);
    }
    result.replace(at, markerSize + code.size(), value);
  }
  return result;
}

std::string DestinationFolderValue(const std::string& editText) {
  if (!editText.empty() && editText.back() == '\\') return editText;
  return editText + "\\";
}

}  // namespace orv
