/*
 * Reads the setup record as a stream of zero-terminated texts: first the settings table, then each
 * section's entries, whose counts come from the settings already read. Serialize writes the same
 * texts back in the same order. ReadSection builds a TEntryList from the section's stride and
 * declared count, then pulls texts until that count or the data runs out. The stages must run in
 * order because they share one TRecordReader, and each stage starts where the previous one
 * stopped.
 */
#include "format/setup_record.h"

#include "format/entry_fields.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// Sections index this array, so its order must match the TSection enumeration. Messages and
// languages share the language count setting.
const std::array<TSectionInfo, kSectionCount> kSections = {{
    {"registry_variables", field::registry_variable::Count, setting::RegistryVariableCount},
    {"registry", field::registry_entry::Count, setting::RegistryEntryCount},
    {"uninstall_keys", field::uninstall_key::Count, setting::UninstallKeyCount},
    {"fonts", field::font::Count, setting::FontCount},
    {"shortcuts", field::shortcut::Count, setting::ShortcutCount},
    {"files", field::file::Count, setting::FileCount},
    {"folders", field::folder::Count, setting::FolderCount},
    {"commands", field::command::Count, setting::CommandCount},
    {"ini", field::ini::Count, setting::IniCount},
    {"extra_uninstall", field::extra_uninstall::Count, setting::ExtraUninstallCount},
    {"components", field::component::Count, setting::ComponentCount},
    {"languages", field::language::Count, setting::LanguageCount},
    {"messages", field::message::Count, setting::LanguageCount},
}};

const std::string kEmpty;

void ReadSection(TRecordReader& reader, const TSettings& settings, TSection section,
                 TEntryList& list) {
  list = TEntryList(kSections[section].stride, SectionCount(settings, section));
  const int64_t texts = int64_t{list.Count()} * list.Stride();
  // The loop stops at the end of the data, so a damaged count leaves the list short instead of
  // padding it; Text then reads the missing texts as empty.
  for (int64_t i = 0; i < texts && !reader.AtEnd(); ++i) list.Texts().push_back(reader.Next());
}

}  // namespace

const TSectionInfo& SectionInfo(TSection section) { return kSections.at(section); }

int32_t SectionCount(const TSettings& s, TSection section) {
  int64_t count = s.Integer(SectionInfo(section).countSetting);
  if (section == kSectionCommands) count += s.Integer(setting::UninstallCommandCount);
  // For example, a language count of 3 gives 261 message entries. The 64-bit sum and product
  // cannot overflow before the clamp below.
  if (section == kSectionMessages) count *= kMessagesPerLanguage;
  if (count < 0) return 0;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

const std::string& TEntryList::Text(int32_t entry, int field) const {
  if (entry < 0 || field < 0 || field >= stride_) return kEmpty;
  const int64_t index = int64_t{entry} * stride_ + field;
  return index < static_cast<int64_t>(texts_.size()) ? texts_[static_cast<size_t>(index)] : kEmpty;
}

std::string TRecordReader::Next() {
  const size_t start = position_;
  while (position_ < data_.size() && data_[position_] != 0) ++position_;
  std::string text(data_.begin() + static_cast<std::ptrdiff_t>(start),
                   data_.begin() + static_cast<std::ptrdiff_t>(position_));
  // Skipping the terminator leaves the next call at the start of the next text. At the end of the
  // data nothing is skipped, so every later call returns an empty text.
  if (position_ < data_.size()) ++position_;  // the terminating 0
  return text;
}

void TSetupRecord::ReadSettings(TRecordReader& reader) {
  for (int i = 0; i < kSettingCount; ++i) settings.Set(i, reader.Next());
}

void TSetupRecord::ReadRegistryVariables(TRecordReader& reader) {
  ReadSection(reader, settings, kSectionRegistryVariables, lists[kSectionRegistryVariables]);
}

void TSetupRecord::ReadLists(TRecordReader& reader) {
  for (int s = kSectionRegistryEntries; s < kSectionCount; ++s)
    ReadSection(reader, settings, static_cast<TSection>(s), lists[static_cast<size_t>(s)]);
}

void TSetupRecord::ReadAll(TRecordReader& reader) {
  ReadSettings(reader);
  ReadRegistryVariables(reader);
  ReadLists(reader);
}

std::vector<uint8_t> TSetupRecord::Serialize() const {
  std::vector<uint8_t> out;
  auto put = [&out](const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  };
  for (int i = 0; i < kSettingCount; ++i) put(settings.Text(i));
  // Only the texts actually held are written, so a record that was read short serializes shorter
  // than its counts declare.
  for (const auto& list : lists)
    for (const auto& text : list.Texts()) put(text);
  return out;
}

}  // namespace orv
