// Fuzzes the setup record and the settings: the staged reading of the
// record's texts into the settings table and the lists, every kind of entry
// read from them, the command ranges, the message table and the language
// options, and the settings checksum. A damaged count must never make the
// reader allocate what the data do not hold, and a record written back out
// must read to the same record.
#include <cstdint>
#include <string>
#include <vector>

#include "format/digest.h"
#include "format/entry_records.h"
#include "format/messages.h"
#include "format/setting_names.h"
#include "format/setup_record.h"
#include "fuzz_common.h"

namespace orv {
namespace {


// Reads every entry the list holds, with the reader of its kind, and one
// entry past them, which must read as empty texts.
template <typename TRead>
void ReadEntries(const TEntryList& list, TRead read) {
  const int32_t held = HeldEntries(list);
  const auto texts = static_cast<int64_t>(list.Texts().size());
  // The last entry walked has at least one text; the one after it has none.
  FUZZ_REQUIRE(held >= 0 && held <= list.Count());
  FUZZ_REQUIRE(held == 0 || int64_t{held - 1} * list.Stride() < texts);
  FUZZ_REQUIRE(int64_t{held} * list.Stride() >= texts);
  for (int32_t e = 0; e < held; ++e) (void)read(list, e);
  (void)read(list, held);
  (void)read(list, -1);
  for (int f = 0; f < list.Stride(); ++f) FUZZ_REQUIRE(list.Text(held, f).empty());
  // A field outside the stride is no field of the entry.
  FUZZ_REQUIRE(list.Text(0, -1).empty() && list.Text(0, list.Stride()).empty());
}

void ReadEveryEntry(const TSetupRecord& record) {
  const auto& lists = record.lists;
  ReadEntries(lists[kSectionRegistryVariables], ReadRegistryVariable);
  ReadEntries(lists[kSectionRegistryEntries], ReadRegistryEntry);
  ReadEntries(lists[kSectionUninstallKeys], ReadUninstallKey);
  ReadEntries(lists[kSectionFonts], ReadFontEntry);
  ReadEntries(lists[kSectionShortcuts], ReadShortcutEntry);
  ReadEntries(lists[kSectionFiles], ReadFileEntry);
  ReadEntries(lists[kSectionFolders], ReadFolderEntry);
  ReadEntries(lists[kSectionCommands], ReadCommandEntry);
  ReadEntries(lists[kSectionIniEntries], ReadIniEntry);
  ReadEntries(lists[kSectionExtraUninstall], ReadExtraUninstallEntry);
  ReadEntries(lists[kSectionComponents], ReadComponentEntry);
  ReadEntries(lists[kSectionLanguages], ReadLanguageEntry);
}

// The two parts of the command list lie inside what it holds, the uninstall
// commands after the installation commands.
void CheckCommandRanges(const TSetupRecord& record) {
  const int32_t held = HeldEntries(record.lists[kSectionCommands]);
  const TEntryRange install = InstallationCommands(record);
  const TEntryRange uninstall = UninstallCommands(record);
  FUZZ_REQUIRE(install.first == 0 && install.end >= 0 && install.end <= held);
  FUZZ_REQUIRE(uninstall.first >= 0 && uninstall.end >= uninstall.first);
  FUZZ_REQUIRE(uninstall.end <= held || uninstall.end == uninstall.first);
  FUZZ_REQUIRE(uninstall.first >= install.end);
}

void CheckLanguages(const TSetupRecord& record) {
  const auto options = LanguageOptions(record.lists[kSectionLanguages]);
  FUZZ_REQUIRE(static_cast<int32_t>(options.size()) == HeldEntries(record.lists[kSectionLanguages]));
  for (int language : {0, 1, static_cast<int>(options.size()), record.settings.Integer(setting::LanguageCount)}) {
    TMessages messages;
    messages.Install(record.lists[kSectionMessages], language);
    FUZZ_REQUIRE(messages.Message(0).empty() && messages.Message(kMessagesPerLanguage + 1).empty());
    (void)messages.Message(kMessagesPerLanguage);
  }
  if (!options.empty()) {
    const int match = MatchLanguageName(options, options.back().name);
    FUZZ_REQUIRE(options.back().name.empty() ? match == -1 : match == static_cast<int>(options.size()) - 1);
  }
}

// The 32-bit reading is the low half of the 64-bit one, and the checksum
// has the length of the number it digests.
void CheckSettings(const TSettings& settings) {
  for (int i = 0; i < kSettingCount; ++i) {
    const std::string& text = settings.Text(i);
    FUZZ_REQUIRE(ReadInteger(text) == static_cast<int32_t>(static_cast<uint32_t>(ReadInteger64(text))));
    FUZZ_REQUIRE(ReadFlag(text) == (text != "0"));
  }
  const std::string checksum = SettingsChecksum(settings);
  FUZZ_REQUIRE(!checksum.empty() && checksum.size() <= 11);
  for (const char c : checksum) FUZZ_REQUIRE(c >= 48 && c <= 90);
}

TSetupRecord Read(const std::vector<uint8_t>& bytes, bool& ended) {
  TRecordReader reader(bytes);
  TSetupRecord record;
  record.ReadSettings(reader);
  record.ReadRegistryVariables(reader);
  record.ReadLists(reader);
  ended = reader.AtEnd();
  return record;
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::vector<uint8_t> bytes(data, data + size);
  bool ended = false;
  const TSetupRecord record = Read(bytes, ended);
  for (int s = 0; s < kSectionCount; ++s) {
    const TEntryList& list = record.lists[static_cast<size_t>(s)];
    FUZZ_REQUIRE(list.Count() == SectionCount(record.settings, static_cast<TSection>(s)));
    FUZZ_REQUIRE(int64_t{static_cast<int64_t>(list.Texts().size())} <= int64_t{list.Count()} * list.Stride());
    FUZZ_REQUIRE(list.Texts().size() <= size);
  }
  // Written out, the record reads back the same, and writes out the same
  // again; what was read is the start of the input, each text ended.
  const std::vector<uint8_t> written = record.Serialize();
  bool endedAgain = false;
  const TSetupRecord again = Read(written, endedAgain);
  FUZZ_REQUIRE(again.Serialize() == written);
  for (int i = 0; i < kSettingCount; ++i) FUZZ_REQUIRE(again.settings.Text(i) == record.settings.Text(i));
  const size_t consumed = std::min(written.size(), bytes.size());
  if (ended) FUZZ_REQUIRE(std::equal(bytes.begin(), bytes.begin() + static_cast<long>(consumed), written.begin()));
  CheckSettings(record.settings);
  ReadEveryEntry(record);
  CheckCommandRanges(record);
  CheckLanguages(record);
  return 0;
}
