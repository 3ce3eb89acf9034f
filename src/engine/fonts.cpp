#include "engine/fonts.h"

#include "engine/macros.h"
#include "engine/windows_version.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "engine/registry_entries.h"
#include "engine/system_steps.h"
#include "base/text.h"

namespace orv {

namespace {

constexpr int kFontsFolder = 15;
constexpr int kRegisteringMessage = 58;
constexpr int32_t kLocalMachine = 2;
constexpr int kFirstNtClass = 4;

std::string WithoutTrailingBackslash(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// The part after the last backslash, slash or colon.
std::string BareName(const std::string& path) {
  const auto separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Records, loads and announces one font file that exists.
bool InstallFont(TRunContext& state, const std::string& name, const std::string& file) {
  const std::string data = FontRegistryData(file, MacroFolder(state, kFontsFolder));
  const TRegistryWrite recorded = WriteRegistryValue(state.os.registry, kLocalMachine,
                                                     FontsKey(VersionClass(state)), name, data,
                                                     kRegistryText, false);
  const bool loaded = state.os.changes.LoadFontResource(file);
  state.os.changes.BroadcastFontChange();
  state.log.Write("font ", Quoted(name), " ", Quoted(file), ": recorded as ", Quoted(data), ": ",
                  Describe(recorded), ", ", loaded ? "loaded" : "FAILED to load");
  return loaded && !Failed(recorded);
}

}  // namespace

std::string FontsKey(int versionClass) {
  return versionClass >= kFirstNtClass ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                                       : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
}

std::string FontRegistryData(const std::string& fontFile, const std::string& fontsFolder) {
  // Only the fonts folder itself counts: a file in a folder whose name merely
  // starts like it, in a folder below it, or a fonts folder the system could
  // not name would be recorded by a name the system cannot find.
  const std::string folder = WithoutTrailingBackslash(fontsFolder);
  const auto slash = fontFile.find_last_of('\\');
  const bool inFontsFolder = !folder.empty() && slash != std::string::npos &&
                             UpperAscii(fontFile.substr(0, slash)) == UpperAscii(folder);
  return inFontsFolder ? fontFile.substr(slash + 1) : fontFile;
}

int RunFontStep(TStepContext& context) {
  TRunContext& state = context.state;
  const TEntryList& entries = state.record.lists[kSectionFonts];
  int failed = 0;
  for (int32_t e = 0; e < HeldEntries(entries); ++e) {
    const TFontEntry font = ReadFontEntry(entries, e);
    const std::string file = ExpandMacros(state, font.file);
    context.progress.ShowStatus(state.Message(kRegisteringMessage) + BareName(file));
    state.os.process.PumpMessages();
    if (state.os.files.FileExists(file)) {
      failed += InstallFont(state, ExpandMacros(state, font.name), file) ? 0 : 1;
    } else {
      state.log.Write("font ", Quoted(file), ": FAILED: the file is missing");
      ++failed;
    }
    context.progress.Step();
  }
  return failed;
}

}  // namespace orv
