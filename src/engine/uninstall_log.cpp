/*
 * Builds the uninstall log as INI-form text, section by section: f lists the installed files; e
 * and u hold flagged folders and components; o holds the extra uninstall entries; i, r, b/a and n
 * hold the INI entries, registry entries, uninstall commands and fonts. The last section, s, has
 * 52 numbered lines taken from messages, settings and the counts gathered while the earlier
 * sections were written, so it must come last. UninstallerTrailer packs a header image and the
 * log's path, each followed by its little-endian length.
 */
#include "engine/uninstall_log.h"

#include <algorithm>
#include <array>

#include "engine/macros.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// The log as it grows: INI-form lines, each ended by CR LF.
class TLogText {
 public:
  void Section(const std::string& name) { text_ += "[" + name + "]\r\n"; }
  // Section names join letter and number, so 'r' with 3 gives "[r3]".
  void Numbered(char letter, int32_t number) { Section(letter + std::to_string(number)); }
  // Each line is "key=value" ended by CR LF, for example "1=C:\App\a.exe".
  void Line(int32_t key, const std::string& value) { text_ += std::to_string(key) + "=" + value + "\r\n"; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// What the s section counts while the other sections are written.
struct TLogCounts {
  // Filled by the section writers; the s section reads them as counts and as parts of a sum.
  int32_t files = 0, folders = 0, components = 0, registry = 0, ini = 0, before = 0, after = 0;
};

const TEntryList& List(TRunContext& state, TSection section) {
  return state.record.lists[static_cast<size_t>(section)];
}

std::string Expanded(TRunContext& state, const TEntryList& list, int32_t entry, int field) {
  return ExpandMacros(state, list.Text(entry, field));
}

int32_t FileSection(TLogText& log, const std::vector<std::string>& files) {
  log.Section("f");
  int32_t written = 0;
  // Keys start at 1; an empty list still writes the "[f]" header and counts 0.
  for (const auto& path : files) log.Line(++written, path);
  return written;
}

// One line for each entry whose flag field is on, holding its expanded path.
int32_t FlaggedPathSection(TLogText& log, TRunContext& state, const char* name, TSection section) {
  // Field 1 holds the flag and field 0 the path; numbering runs only over flagged entries, so an
  // unflagged entry leaves no gap.
  const TEntryList& list = List(state, section);
  log.Section(name);
  int32_t written = 0;
  for (int32_t e = 0; e < HeldEntries(list); ++e)
    if (EntryFlag(list.Text(e, 1))) log.Line(++written, Expanded(state, list, e, 0));
  return written;
}

// Numbered by the entry's position, and no count is returned; the s section takes this count from
// a setting instead. Field 0 is copied as stored, and only field 1 is expanded.
void ExtraUninstallSections(TLogText& log, TRunContext& state) {
  const TEntryList& list = List(state, kSectionExtraUninstall);
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    log.Numbered('o', e + 1);
    log.Line(0, list.Text(e, 0));
    log.Line(1, Expanded(state, list, e, 1));
  }
}

int32_t IniSections(TLogText& log, TRunContext& state) {
  const TEntryList& list = List(state, kSectionIniEntries);
  int32_t written = 0;
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    // Field 5 is the flag; unflagged entries take no section number, so [i1], [i2] stay
    // consecutive.
    if (!EntryFlag(list.Text(e, 5))) continue;
    log.Numbered('i', ++written);
    for (int field = 0; field < 3; ++field) log.Line(field, Expanded(state, list, e, field));
  }
  return written;
}

// Field 0 is copied as stored; fields 1 and 2 are expanded.
void RegistrySection(TLogText& log, TRunContext& state, const TEntryList& list, int32_t entry,
                     int32_t number) {
  log.Numbered('r', number);
  log.Line(0, list.Text(entry, 0));
  log.Line(1, Expanded(state, list, entry, 1));
  log.Line(2, Expanded(state, list, entry, 2));
}

// The registry entries flagged for removal, then every uninstall-only entry,
// numbered on in one sequence.
int32_t RegistrySections(TLogText& log, TRunContext& state) {
  const TEntryList& entries = List(state, kSectionRegistryEntries);
  int32_t written = 0;
  for (int32_t e = 0; e < HeldEntries(entries); ++e)
    if (EntryFlag(entries.Text(e, 6))) RegistrySection(log, state, entries, e, ++written);
  const TEntryList& keys = List(state, kSectionUninstallKeys);
  for (int32_t e = 0; e < HeldEntries(keys); ++e) RegistrySection(log, state, keys, e, ++written);
  return written;
}

// The uninstall commands follow the installation commands in one list; each
// is a b section (run before the removal) or an a section (after it), and
// each letter is numbered on its own.
void CommandSections(TLogText& log, TRunContext& state, TLogCounts& counts) {
  const TEntryList& list = List(state, kSectionCommands);
  // Both counts are clamped at 0 and summed in 64 bits, so two large settings cannot overflow;
  // with CommandCount 3, UninstallCommandCount 2 and ten held entries, positions 3 and 4 are
  // written.
  const int64_t first = std::max<int32_t>(0, state.record.settings.Integer(setting::CommandCount));
  const int64_t end = std::min<int64_t>(first + std::max<int32_t>(0, state.record.settings.Integer(setting::UninstallCommandCount)),
                                        HeldEntries(list));
  for (int64_t position = first; position < end; ++position) {
    const auto e = static_cast<int32_t>(position);
    const bool before = ReadInteger(list.Text(e, 4)) == 0;
    log.Numbered(before ? 'b' : 'a', before ? ++counts.before : ++counts.after);
    log.Line(0, Expanded(state, list, e, 1));
    log.Line(1, Expanded(state, list, e, 2));
    log.Line(2, Expanded(state, list, e, 3));
    log.Line(3, Expanded(state, list, e, 5));
  }
}

void FontSections(TLogText& log, TRunContext& state) {
  const TEntryList& list = List(state, kSectionFonts);
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    // Numbered by position; both fields are expanded.
    log.Numbered('n', e + 1);
    log.Line(0, Expanded(state, list, e, 0));
    log.Line(1, Expanded(state, list, e, 1));
  }
}

// Where each line of the s section comes from: a message, a setting copied as
// stored, or a value of this run.
enum class TFrom { Message, Setting, Branding, InstallFolder, Empty, Count };
struct TSummaryLine {
  TFrom from;
  int number;  // message or setting number; for Count, which count
};
// Indices of the run's counts, as used in Count lines of the summary table.
enum : int { kFolderLines, kFontSetting, kFileLines, kFolderSetting, kExtraSetting, kComponentLines,
             kRegistrySections, kIniSections, kBeforeSections, kAfterSections, kSum };

// Each entry's position is its key in the s section, so reordering entries renumbers the lines the
// uninstaller reads.
constexpr std::array<TSummaryLine, 52> kSummary = {{
    {TFrom::Message, 63}, {TFrom::Message, 64}, {TFrom::Message, 65}, {TFrom::Message, 68},
    {TFrom::Message, 69}, {TFrom::Message, 70}, {TFrom::Message, 71}, {TFrom::Message, 72},
    {TFrom::Message, 73}, {TFrom::Message, 74}, {TFrom::Message, 75}, {TFrom::Message, 76},
    {TFrom::Message, 77}, {TFrom::Message, 78}, {TFrom::Message, 24}, {TFrom::Message, 25},
    {TFrom::Message, 41}, {TFrom::Branding, setting::BrandingText}, {TFrom::InstallFolder, 0},
    {TFrom::Setting, setting::HeaderGradientStart}, {TFrom::Setting, setting::HeaderColour},
    {TFrom::Setting, setting::HeaderImageTransparent}, {TFrom::Setting, setting::HeaderImageLeft},
    {TFrom::Setting, setting::HeaderImageTop}, {TFrom::Setting, setting::UninstallTitle},
    {TFrom::Setting, setting::UninstallLogCopy64}, {TFrom::Setting, setting::ProductName},
    {TFrom::Setting, setting::UninstallLogCopy108}, {TFrom::Setting, setting::UninstallLogCopy68},
    {TFrom::Setting, setting::UninstallWebPage}, {TFrom::Message, 81},
    {TFrom::Setting, setting::HeaderImagePainted}, {TFrom::Setting, setting::HeaderGradient},
    {TFrom::Empty, 0}, {TFrom::Empty, 0}, {TFrom::Empty, 0}, {TFrom::Empty, 0},
    {TFrom::Count, kFolderLines}, {TFrom::Setting, setting::FontCount}, {TFrom::Count, kFileLines},
    {TFrom::Setting, setting::FolderCount}, {TFrom::Setting, setting::ExtraUninstallCount},
    {TFrom::Count, kComponentLines}, {TFrom::Count, kRegistrySections}, {TFrom::Count, kIniSections},
    {TFrom::Count, kBeforeSections}, {TFrom::Count, kAfterSections}, {TFrom::Count, kSum},
    {TFrom::Setting, setting::HeaderTitleLeft}, {TFrom::Setting, setting::HeaderTitleTop},
    {TFrom::Setting, setting::HeaderSubtitleLeft}, {TFrom::Setting, setting::HeaderSubtitleTop},
}};

int32_t CountValue(const TSettings& settings, const TLogCounts& c, int which) {
  switch (which) {
    case kFolderLines: return c.folders;
    case kFileLines: return c.files;
    case kComponentLines: return c.components;
    case kRegistrySections: return c.registry;
    case kIniSections: return c.ini;
    case kBeforeSections: return c.before;
    case kAfterSections: return c.after;
    case kSum: {
      // Summed as 32-bit numbers, wrapping as the settings' readings do.
      uint32_t sum = 0;
      // With FolderCount 1, FontCount 1, ExtraUninstallCount 0, two folder lines and ten files,
      // the sum is 14.
      for (int counted : {setting::FolderCount, setting::ExtraUninstallCount, setting::FontCount})
        sum += static_cast<uint32_t>(settings.Integer(counted));
      for (int32_t count : {c.folders, c.files, c.components, c.registry, c.ini, c.before, c.after})
        sum += static_cast<uint32_t>(count);
      return static_cast<int32_t>(sum);
    }
  }
  return 0;
}

std::string SummaryText(TRunContext& state, const TLogCounts& counts, const TSummaryLine& line,
                        const std::string& installFolder) {
  const TSettings& settings = state.record.settings;
  switch (line.from) {
    case TFrom::Message: return state.Message(line.number);
    case TFrom::Setting: return settings.Text(line.number);
    case TFrom::Branding: return ExpandMacros(state, settings.Text(line.number));
    case TFrom::InstallFolder:
      // A non-empty folder gets a trailing backslash: "C:\App" becomes "C:\App\".
      return installFolder.empty() || installFolder.back() == '\\' ? installFolder : installFolder + "\\";
    case TFrom::Empty: return {};
    case TFrom::Count: return std::to_string(CountValue(settings, counts, line.number));
  }
  return {};
}

void SummarySection(TLogText& log, TRunContext& state, const TLogCounts& counts,
                    const std::string& installFolder) {
  log.Section("s");
  for (size_t key = 0; key < kSummary.size(); ++key)
    log.Line(static_cast<int32_t>(key), SummaryText(state, counts, kSummary[key], installFolder));
}

void AppendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  // Lowest byte first: 0x1234 with size 2 gives 0x34 then 0x12.
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::string BuildUninstallLog(TRunContext& state, const std::vector<std::string>& installedFiles,
                              const std::string& installFolder) {
  TLogText log;
  TLogCounts counts;
  // Every count is set before SummarySection runs; CommandSections fills the before and after
  // counts through the counts reference.
  counts.files = FileSection(log, installedFiles);
  counts.folders = FlaggedPathSection(log, state, "e", kSectionFolders);
  ExtraUninstallSections(log, state);
  counts.components = FlaggedPathSection(log, state, "u", kSectionComponents);
  counts.ini = IniSections(log, state);
  counts.registry = RegistrySections(log, state);
  CommandSections(log, state, counts);
  FontSections(log, state);
  SummarySection(log, state, counts, installFolder);
  return log.Take();
}

std::vector<uint8_t> UninstallerTrailer(const std::vector<uint8_t>& headerImage,
                                        const std::string& logPath) {
  // An empty result marks failure: the path's length must fit 2 bytes and the image's length 4. An
  // image of 100 bytes and a path of 10 give 100 + 4 + 10 + 2 = 116 bytes.
  if (logPath.size() > 0xFFFF || headerImage.size() > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> bytes(headerImage);
  AppendLittleEndian(bytes, static_cast<uint32_t>(headerImage.size()), 4);
  bytes.insert(bytes.end(), logPath.begin(), logPath.end());
  AppendLittleEndian(bytes, static_cast<uint32_t>(logPath.size()), 2);
  return bytes;
}

}  // namespace orv
