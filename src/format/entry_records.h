// The entries of the setup record's lists as records, one reader for each
// kind: every field read the one way the program reads it, so that no step
// addresses a field by its number.
#pragma once

#include <cstdint>
#include <string>

#include "format/setup_record.h"

namespace orv {

// An entry's flag field is on when it reads as the integer 1 ("1", "+1",
// "01", "1x"); any other text is off.
bool EntryFlag(const std::string& text);

// The number of entries a step walks: the count the settings declare, but no
// more than the record holds texts for, so that a damaged count cannot send a
// step through billions of empty entries. A last entry cut short still counts.
int32_t HeldEntries(const TEntryList& list);

// A number or flag field together with its text as stored: the steps act on
// the value, while the install log and the uninstall log copy the text.
template <typename T>
struct TStored {
  std::string text;
  T value{};
};

struct TRegistryVariableEntry {
  TStored<int32_t> root;  // the predefined key 0x80000000 + root
  std::string key, valueName, defaultText;
};

struct TRegistryEntry {
  TStored<int32_t> root;
  std::string key, valueName, data;  // with folder macros
  TStored<int32_t> type;
  bool overwrite = false;
  bool uninstall = false;  // listed for the uninstaller
};

// A registry value only the uninstaller acts on.
struct TUninstallKeyEntry {
  TStored<int32_t> root;
  std::string key, valueName;
};

struct TFontEntry {
  std::string name, file;
};

struct TShortcutEntry {
  TStored<int32_t> location;
  std::string name, target, arguments, description, iconFile;
  int32_t iconIndex = 0;
  std::string workingFolder;
};

enum TOverwriteMode : int32_t { kKeepExisting = 0, kAlwaysReplace = 1, kReplaceOlder = 2 };

struct TFileEntry {
  std::string target;  // as stored, with folder macros
  int32_t mode = kKeepExisting;
  int64_t time = 0;  // a file time
  bool uninstall = false;
  uint32_t attributes = 0;
};

struct TFolderEntry {
  std::string path;
  bool uninstall = false;
};

struct TCommandEntry {
  std::string note, file, parameters;
  TStored<int32_t> show;  // a ShowWindow code
  int32_t timing = 0;
  TStored<bool> wait;
};

struct TIniEntry {
  std::string file, section, key, value;
  bool overwrite = false;  // on for any number but 0, unlike the other flags
  bool uninstall = false;
};

struct TExtraUninstallEntry {
  std::string code;  // what the uninstaller does with the path, as stored
  std::string path;
};

struct TComponentEntry {
  std::string path;
  bool uninstall = false;
};

// Kinds of the work files that hold a language's licence and information
// texts when its entry names none.
constexpr int32_t kDefaultLicenceKind = 15;
constexpr int32_t kDefaultInformationKind = 16;

struct TLanguageEntry {
  std::string name;
  std::string languageId;  // the LANGID as decimal text, as stored
  int32_t licenceKind = kDefaultLicenceKind;
  int32_t informationKind = kDefaultInformationKind;
};

// The work-file kind a language's licence or information field names; an
// empty field names the default kind.
int32_t TextKind(const std::string& field, int32_t defaultKind);

// Entry index of each list; an index past what the record holds reads as an
// entry of empty texts.
TRegistryVariableEntry ReadRegistryVariable(const TEntryList& list, int32_t index);
TRegistryEntry ReadRegistryEntry(const TEntryList& list, int32_t index);
TUninstallKeyEntry ReadUninstallKey(const TEntryList& list, int32_t index);
TFontEntry ReadFontEntry(const TEntryList& list, int32_t index);
TShortcutEntry ReadShortcutEntry(const TEntryList& list, int32_t index);
TFileEntry ReadFileEntry(const TEntryList& list, int32_t index);
TFolderEntry ReadFolderEntry(const TEntryList& list, int32_t index);
TCommandEntry ReadCommandEntry(const TEntryList& list, int32_t index);
TIniEntry ReadIniEntry(const TEntryList& list, int32_t index);
TExtraUninstallEntry ReadExtraUninstallEntry(const TEntryList& list, int32_t index);
TComponentEntry ReadComponentEntry(const TEntryList& list, int32_t index);
TLanguageEntry ReadLanguageEntry(const TEntryList& list, int32_t index);

// The command list holds the installation commands, then the uninstall
// commands; each part as the entries [first, end) of it that the record holds.
struct TEntryRange {
  int32_t first = 0, end = 0;
};
TEntryRange InstallationCommands(const TSetupRecord& record);
TEntryRange UninstallCommands(const TSetupRecord& record);

}  // namespace orv
