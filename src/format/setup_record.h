// The setup record (package item 0): the settings table followed by lists of
// fixed-stride entries whose counts come from settings. Read strictly in order,
// in stages, because the start-up applies the command line between them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format/settings.h"

namespace orv {

enum TSection : int {
  kSectionRegistryVariables,
  kSectionRegistryEntries,
  kSectionUninstallKeys,
  kSectionFonts,
  kSectionShortcuts,
  kSectionFiles,
  kSectionFolders,
  kSectionCommands,  // installation commands, then uninstall commands
  kSectionIniEntries,
  kSectionExtraUninstall,
  kSectionComponents,
  kSectionLanguages,
  kSectionMessages,  // 87 per language
  kSectionCount,
};

constexpr int kMessagesPerLanguage = 87;

struct TSectionInfo {
  const char* name;  // the name the package tool's manifest and listings use
  int stride;        // texts per entry
  // The setting that counts the entries: the commands add the uninstall
  // commands to it, and the messages are 87 for each language it counts.
  int countSetting;
};
const TSectionInfo& SectionInfo(TSection section);
// Number of entries of a section, as the settings declare it (never negative).
int32_t SectionCount(const TSettings& settings, TSection section);

// A list of entries held flat; texts past the end of the record read as empty,
// so a damaged count cannot make the reader allocate what the data never had.
class TEntryList {
 public:
  TEntryList() = default;
  TEntryList(int stride, int32_t count) : stride_(stride), count_(count) {}
  int32_t Count() const { return count_; }
  int Stride() const { return stride_; }
  const std::string& Text(int32_t entry, int field) const;
  std::vector<std::string>& Texts() { return texts_; }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  int stride_ = 1;
  int32_t count_ = 0;
  std::vector<std::string> texts_;
};

// Hands out the zero-terminated texts of the record one by one; the end of the
// data ends a text, and every text after it is empty.
class TRecordReader {
 public:
  explicit TRecordReader(std::vector<uint8_t> data) : data_(std::move(data)) {}
  std::string Next();
  bool AtEnd() const { return position_ >= data_.size(); }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

struct TSetupRecord {
  TSettings settings;
  std::array<TEntryList, kSectionCount> lists;

  // The stages, in the order the start-up calls them.
  void ReadSettings(TRecordReader& reader);
  void ReadRegistryVariables(TRecordReader& reader);
  void ReadLists(TRecordReader& reader);  // every section after the registry variables
  void ReadAll(TRecordReader& reader);    // the three stages at once (tools, tests)

  // The record as bytes: every setting and every list text, each ended by a 0 byte.
  std::vector<uint8_t> Serialize() const;
};

}  // namespace orv
