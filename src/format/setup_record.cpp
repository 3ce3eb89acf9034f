#include "format/setup_record.h"

#include "format/setting_names.h"

namespace orv {

namespace {

const std::array<TSectionInfo, kSectionCount> kSections = {{
    {"registry_variables", 4, setting::RegistryVariableCount},
    {"registry", 7, setting::RegistryEntryCount},
    {"uninstall_keys", 3, setting::UninstallKeyCount},
    {"fonts", 2, setting::FontCount},
    {"shortcuts", 8, setting::ShortcutCount},
    {"files", 5, setting::FileCount},
    {"folders", 2, setting::FolderCount},
    {"commands", 6, setting::CommandCount},
    {"ini", 6, setting::IniCount},
    {"extra_uninstall", 2, setting::ExtraUninstallCount},
    {"components", 2, setting::ComponentCount},
    {"languages", 4, setting::LanguageCount},
    {"messages", 1, setting::LanguageCount},
}};

const std::string kEmpty;

void ReadSection(TRecordReader& reader, const TSettings& settings, TSection section,
                 TEntryList& list) {
  list = TEntryList(kSections[section].stride, SectionCount(settings, section));
  const int64_t texts = int64_t{list.Count()} * list.Stride();
  for (int64_t i = 0; i < texts && !reader.AtEnd(); ++i) list.Texts().push_back(reader.Next());
}

}  // namespace

const TSectionInfo& SectionInfo(TSection section) { return kSections.at(section); }

int32_t SectionCount(const TSettings& s, TSection section) {
  int64_t count = s.Integer(SectionInfo(section).countSetting);
  if (section == kSectionCommands) count += s.Integer(setting::UninstallCommandCount);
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
  for (const auto& list : lists)
    for (const auto& text : list.Texts()) put(text);
  return out;
}

}  // namespace orv
