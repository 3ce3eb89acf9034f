/*
 * Turns the entry at an index of a TEntryList into a typed record. Each reader builds a TFields
 * view and picks each field through its kind's field enum, reading it as text, integer, flag or
 * stored pair. The command-range helpers combine the settings' counts with HeldEntries to split
 * the one command list in two.
 */
#include "format/entry_records.h"

#include <algorithm>

#include "format/entry_fields.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// One entry's fields, each read as a text, a number, a flag or both.
class TFields {
 public:
  // A view of one entry that keeps only references, so the list must outlive it; every read goes
  // back to list_.Text.
  TFields(const TEntryList& list, int32_t index) : list_(list), index_(index) {}
  const std::string& Text(int field) const { return list_.Text(index_, field); }
  int32_t Number(int field) const { return ReadInteger(Text(field)); }
  bool Flag(int field) const { return EntryFlag(Text(field)); }
  // Keeps the text beside its parsed value, so a step can act on one and log the other.
  TStored<int32_t> StoredNumber(int field) const { return {Text(field), Number(field)}; }
  TStored<bool> StoredFlag(int field) const { return {Text(field), Flag(field)}; }

 private:
  const TEntryList& list_;
  int32_t index_;
};

}  // namespace

bool EntryFlag(const std::string& text) { return ReadInteger(text) == 1; }

int32_t HeldEntries(const TEntryList& list) {
  const int64_t texts = static_cast<int64_t>(list.Texts().size());
  // Rounds up, so 10 texts at stride 4 give 3 entries, and a declared count of 1000 is cut to 3.
  const int64_t held = (texts + list.Stride() - 1) / list.Stride();
  return static_cast<int32_t>(std::min<int64_t>(list.Count(), held));
}

int32_t TextKind(const std::string& field, int32_t defaultKind) {
  // Only an empty field falls back to the default; any other text goes through ReadInteger.
  return field.empty() ? defaultKind : ReadInteger(field);
}

TRegistryVariableEntry ReadRegistryVariable(const TEntryList& list, int32_t index) {
  namespace f = field::registry_variable;
  const TFields entry(list, index);
  return {entry.StoredNumber(f::Root), entry.Text(f::Key), entry.Text(f::ValueName), entry.Text(f::Default)};
}

TRegistryEntry ReadRegistryEntry(const TEntryList& list, int32_t index) {
  namespace f = field::registry_entry;
  const TFields entry(list, index);
  return {entry.StoredNumber(f::Root), entry.Text(f::Key),       entry.Text(f::ValueName),
          entry.Text(f::Data),         entry.StoredNumber(f::Type), entry.Flag(f::Overwrite),
          entry.Flag(f::Uninstall)};
}

TUninstallKeyEntry ReadUninstallKey(const TEntryList& list, int32_t index) {
  namespace f = field::uninstall_key;
  const TFields entry(list, index);
  return {entry.StoredNumber(f::Root), entry.Text(f::Key), entry.Text(f::ValueName)};
}

TFontEntry ReadFontEntry(const TEntryList& list, int32_t index) {
  namespace f = field::font;
  const TFields entry(list, index);
  return {entry.Text(f::Name), entry.Text(f::File)};
}

TShortcutEntry ReadShortcutEntry(const TEntryList& list, int32_t index) {
  namespace f = field::shortcut;
  const TFields entry(list, index);
  return {entry.StoredNumber(f::Location), entry.Text(f::Name),        entry.Text(f::Target),
          entry.Text(f::Arguments),         entry.Text(f::Description), entry.Text(f::IconFile),
          entry.Number(f::IconIndex),       entry.Text(f::WorkingFolder)};
}

TFileEntry ReadFileEntry(const TEntryList& list, int32_t index) {
  namespace f = field::file;
  const TFields entry(list, index);
  // The time goes through the 64-bit reader, and the attributes' integer is reinterpreted as
  // unsigned.
  return {entry.Text(f::Target), entry.Number(f::Overwrite), ReadInteger64(entry.Text(f::Time)),
          entry.Flag(f::Uninstall), static_cast<uint32_t>(entry.Number(f::Attributes))};
}

TFolderEntry ReadFolderEntry(const TEntryList& list, int32_t index) {
  namespace f = field::folder;
  const TFields entry(list, index);
  return {entry.Text(f::Path), entry.Flag(f::Uninstall)};
}

TCommandEntry ReadCommandEntry(const TEntryList& list, int32_t index) {
  namespace f = field::command;
  const TFields entry(list, index);
  return {entry.Text(f::Note),         entry.Text(f::File),     entry.Text(f::Parameters),
          entry.StoredNumber(f::Show), entry.Number(f::Timing), entry.StoredFlag(f::Wait)};
}

TIniEntry ReadIniEntry(const TEntryList& list, int32_t index) {
  namespace f = field::ini;
  const TFields entry(list, index);
  // Overwrite uses Number != 0, so "2" turns it on, while Uninstall needs exactly 1.
  return {entry.Text(f::File),  entry.Text(f::Section),          entry.Text(f::Key),
          entry.Text(f::Value), entry.Number(f::Overwrite) != 0, entry.Flag(f::Uninstall)};
}

TExtraUninstallEntry ReadExtraUninstallEntry(const TEntryList& list, int32_t index) {
  namespace f = field::extra_uninstall;
  const TFields entry(list, index);
  return {entry.Text(f::Code), entry.Text(f::Path)};
}

TComponentEntry ReadComponentEntry(const TEntryList& list, int32_t index) {
  namespace f = field::component;
  const TFields entry(list, index);
  return {entry.Text(f::Path), entry.Flag(f::Uninstall)};
}

TLanguageEntry ReadLanguageEntry(const TEntryList& list, int32_t index) {
  namespace f = field::language;
  const TFields entry(list, index);
  return {entry.Text(f::Name), entry.Text(f::LanguageId),
          TextKind(entry.Text(f::LicenceKind), kDefaultLicenceKind),
          TextKind(entry.Text(f::InformationKind), kDefaultInformationKind)};
}

TEntryRange InstallationCommands(const TSetupRecord& record) {
  // A negative count clamps to 0, and the range ends no later than the held entries.
  const int32_t count = std::max(0, record.settings.Integer(setting::CommandCount));
  return {0, std::min(HeldEntries(record.lists[kSectionCommands]), count)};
}

TEntryRange UninstallCommands(const TSetupRecord& record) {
  // The uninstall commands start right after the declared count of installation commands.
  const int32_t first = std::max(0, record.settings.Integer(setting::CommandCount));
  const int32_t count = std::max(0, record.settings.Integer(setting::UninstallCommandCount));
  // The sum is taken in 64 bits so two large counts cannot overflow. Example: counts 3 and 5 with
  // 6 entries held give [3, 6).
  const int64_t end = std::min<int64_t>(int64_t{first} + count, HeldEntries(record.lists[kSectionCommands]));
  // When fewer entries are held than first, end is raised to first and the range is empty, so 2
  // held entries give [3, 3).
  return {first, static_cast<int32_t>(std::max<int64_t>(first, end))};
}

}  // namespace orv
