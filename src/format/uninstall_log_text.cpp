/*
 * Builds the text of the uninstall log and the trailer that is appended to the uninstaller.
 * UninstallLogText calls one writer per section in a fixed order. Each writer appends to a shared
 * TLogText and returns how many lines or sections it wrote. Those numbers collect in a TLogCounts
 * that the closing s section reports, so the summary must be written last. Each line of the s
 * section comes from a row of kSummary, which SummaryText resolves to a message, a stored setting,
 * the install folder or a count. UninstallerTrailer follows the header image and the log path each
 * with a little-endian length field.
 */
#include "format/uninstall_log_text.h"

#include <array>

#include "base/text.h"
#include "format/entry_records.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// The log as it grows: INI-form lines, each ended by CR LF.
class TLogText {
 public:
  // Section("f") appends "[f]" and CR LF.
  void Section(const std::string& name) { text_ += "[" + name + "]\r\n"; }
  // The header name is the letter followed by the decimal number: Numbered('r', 3) gives "[r3]".
  void Numbered(char letter, int32_t number) { Section(letter + std::to_string(number)); }
  void Line(int32_t key, const std::string& value) {
    // The key is written in decimal and the value goes through OneLine first, so Line(1, x)
    // appends "1=", then OneLine(x), then CR LF.
    text_ += std::to_string(key) + "=" + OneLine(value) + "\r\n";
  }
  // Moves the text out, leaving the member valid but unspecified, so call it once, when every
  // section is written.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// What the s section counts while the other sections are written.
struct TLogCounts {
  // All start at zero. CommandSections increments before and after in place; the others are
  // assigned from the section writers' return values.
  int32_t files = 0, folders = 0, components = 0, registry = 0, ini = 0, before = 0, after = 0;
};

// The record's lists are indexed by the section's value, so section must be one the record holds.
const TEntryList& List(const TUninstallLogSource& source, TSection section) {
  return source.record.lists[static_cast<size_t>(section)];
}

int32_t FileSection(TLogText& log, const std::vector<std::string>& files) {
  log.Section("f");
  int32_t written = 0;
  for (const auto& path : files) log.Line(++written, path);
  return written;
}

// One line for each entry flagged for the uninstaller, holding its expanded
// path; TRead reads an entry with a path and an uninstall flag.
template <typename TRead>
int32_t FlaggedPathSection(TLogText& log, const TUninstallLogSource& source, const char* name,
                           TSection section, TRead read) {
  const TEntryList& list = List(source, section);
  log.Section(name);
  int32_t written = 0;
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    const auto entry = read(list, e);
    if (entry.uninstall) log.Line(++written, source.expand(entry.path));
  }
  return written;
}

void ExtraUninstallSections(TLogText& log, const TUninstallLogSource& source) {
  const TEntryList& list = List(source, kSectionExtraUninstall);
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    const TExtraUninstallEntry entry = ReadExtraUninstallEntry(list, e);
    log.Numbered('o', e + 1);
    log.Line(0, entry.code);
    log.Line(1, source.expand(entry.path));
  }
}

int32_t IniSections(TLogText& log, const TUninstallLogSource& source) {
  const TEntryList& list = List(source, kSectionIniEntries);
  int32_t written = 0;
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    const TIniEntry entry = ReadIniEntry(list, e);
    // Unflagged entries are skipped before numbering, so the i sections run i1, i2 and so on
    // without gaps.
    if (!entry.uninstall) continue;
    log.Numbered('i', ++written);
    log.Line(0, source.expand(entry.file));
    log.Line(1, source.expand(entry.section));
    log.Line(2, source.expand(entry.key));
  }
  return written;
}

void RegistrySection(TLogText& log, const TUninstallLogSource& source, int32_t number,
                     const std::string& root, const std::string& key, const std::string& valueName) {
  log.Numbered('r', number);
  // The root text is copied unexpanded; only the key and the value name go through expand.
  log.Line(0, root);
  log.Line(1, source.expand(key));
  log.Line(2, source.expand(valueName));
}

// The registry entries flagged for removal, then every uninstall-only entry,
// numbered on in one sequence.
int32_t RegistrySections(TLogText& log, const TUninstallLogSource& source) {
  const TEntryList& entries = List(source, kSectionRegistryEntries);
  int32_t written = 0;
  for (int32_t e = 0; e < HeldEntries(entries); ++e) {
    const TRegistryEntry entry = ReadRegistryEntry(entries, e);
    if (entry.uninstall) RegistrySection(log, source, ++written, entry.root.text, entry.key, entry.valueName);
  }
  // Uninstall-key entries carry no flag, so all of them are written, continuing the same counter:
  // two flagged registry entries followed by one key give r1, r2 and r3.
  const TEntryList& keys = List(source, kSectionUninstallKeys);
  for (int32_t e = 0; e < HeldEntries(keys); ++e) {
    const TUninstallKeyEntry key = ReadUninstallKey(keys, e);
    RegistrySection(log, source, ++written, key.root.text, key.key, key.valueName);
  }
  return written;
}

// Each uninstall command is a b section (run before the removal) or an a
// section (after it), and each letter is numbered on its own. The show code
// and the wait flag go through the expansion like the texts beside them.
void CommandSections(TLogText& log, const TUninstallLogSource& source, TLogCounts& counts) {
  const TEntryList& list = List(source, kSectionCommands);
  // Only the index range that UninstallCommands gives is walked, not the whole list.
  const TEntryRange range = UninstallCommands(source.record);
  for (int32_t e = range.first; e < range.end; ++e) {
    const TCommandEntry command = ReadCommandEntry(list, e);
    // Timing 0 means before; any other value means after.
    const bool before = command.timing == 0;
    // The two letters keep separate counters in counts, so commands with timings 0, 1, 0 become
    // b1, a1 and b2.
    log.Numbered(before ? 'b' : 'a', before ? ++counts.before : ++counts.after);
    log.Line(0, source.expand(command.file));
    log.Line(1, source.expand(command.parameters));
    log.Line(2, source.expand(command.show.text));
    log.Line(3, source.expand(command.wait.text));
  }
}

void FontSections(TLogText& log, const TUninstallLogSource& source) {
  const TEntryList& list = List(source, kSectionFonts);
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    const TFontEntry font = ReadFontEntry(list, e);
    // Fonts are unfiltered and numbered by position, so entry 0 is n1.
    log.Numbered('n', e + 1);
    log.Line(0, source.expand(font.name));
    log.Line(1, source.expand(font.file));
  }
}

// Where each line of the s section comes from: a message, a setting copied as
// stored, or a value of this run.
enum class TFrom { Message, Setting, Branding, InstallFolder, Empty, Count };
struct TSummaryLine {
  TFrom from;
  int number;  // message or setting number; for Count, which count
};
// Which count a TFrom::Count line shows; kSum asks for the total that Sum computes.
enum : int { kFolderLines, kFileLines, kComponentLines, kRegistrySections, kIniSections, kBeforeSections,
             kAfterSections, kSum };

// The position in this array is the key written in the s section, so inserting or reordering rows
// shifts every later key the uninstaller reads. Each of the four Empty rows writes a key with no
// value.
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

// Summed as 32-bit numbers, wrapping as the settings' readings do.
int32_t Sum(const TSettings& settings, const TLogCounts& c) {
  // Adds the three stored counts from the settings to the seven counts of this run. For example,
  // folder, extra-uninstall and font settings of 2, 1 and 0, with 5 files, 1 folder and nothing
  // else, give 9.
  uint32_t sum = 0;
  for (int counted : {setting::FolderCount, setting::ExtraUninstallCount, setting::FontCount})
    sum += static_cast<uint32_t>(settings.Integer(counted));
  for (int32_t count : {c.folders, c.files, c.components, c.registry, c.ini, c.before, c.after})
    sum += static_cast<uint32_t>(count);
  // The addition is done unsigned, so it wraps without undefined behaviour; the conversion back
  // yields the wrapped 32-bit value.
  return static_cast<int32_t>(sum);
}

int32_t CountValue(const TSettings& settings, const TLogCounts& c, int which) {
  switch (which) {
    case kFolderLines: return c.folders;
    case kFileLines: return c.files;
    case kComponentLines: return c.components;
    case kRegistrySections: return c.registry;
    case kIniSections: return c.ini;
    case kBeforeSections: return c.before;
    case kAfterSections: return c.after;
    case kSum: return Sum(settings, c);
  }
  // Reached only for a number outside the enum; such a line shows 0.
  return 0;
}

std::string SummaryText(const TUninstallLogSource& source, const TLogCounts& counts, const TSummaryLine& line) {
  const TSettings& settings = source.record.settings;
  const std::string& folder = source.installFolder;
  switch (line.from) {
    case TFrom::Message: return source.messages.Message(line.number);
    case TFrom::Setting: return settings.Text(line.number);
    // Only the branding text is expanded; other settings are copied as stored.
    case TFrom::Branding: return source.expand(settings.Text(line.number));
    case TFrom::InstallFolder: return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    case TFrom::Empty: return {};
    case TFrom::Count: return std::to_string(CountValue(settings, counts, line.number));
  }
  return {};
}

void SummarySection(TLogText& log, const TUninstallLogSource& source, const TLogCounts& counts) {
  log.Section("s");
  // Keys run from 0 to one less than the table size.
  for (size_t key = 0; key < kSummary.size(); ++key)
    log.Line(static_cast<int32_t>(key), SummaryText(source, counts, kSummary[key]));
}

// Writes the low size bytes of value, least significant first: 0x1234 with size 2 gives the bytes
// 34 12.
void AppendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::string UninstallLogText(const TUninstallLogSource& source) {
  TLogText log;
  TLogCounts counts;
  // The order of these calls is the order of the sections in the text, and each count is filled
  // before SummarySection reads it.
  counts.files = FileSection(log, source.installedFiles);
  counts.folders = FlaggedPathSection(log, source, "e", kSectionFolders, ReadFolderEntry);
  ExtraUninstallSections(log, source);
  counts.components = FlaggedPathSection(log, source, "u", kSectionComponents, ReadComponentEntry);
  counts.ini = IniSections(log, source);
  counts.registry = RegistrySections(log, source);
  CommandSections(log, source, counts);
  FontSections(log, source);
  SummarySection(log, source, counts);
  return log.Take();
}

std::vector<uint8_t> UninstallerTrailer(const std::vector<uint8_t>& headerImage,
                                        const std::string& logPath) {
  // Returns empty when the path's length does not fit in two bytes or the image's size does not
  // fit in four; otherwise both fields hold the exact lengths.
  if (logPath.size() > 0xFFFF || headerImage.size() > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> bytes(headerImage);
  // Each length comes after its field, so reading back from the end of the file gives the 2-byte
  // path length, then the path, then the 4-byte image size, then the image.
  AppendLittleEndian(bytes, static_cast<uint32_t>(headerImage.size()), 4);
  bytes.insert(bytes.end(), logPath.begin(), logPath.end());
  AppendLittleEndian(bytes, static_cast<uint32_t>(logPath.size()), 2);
  return bytes;
}

}  // namespace orv
