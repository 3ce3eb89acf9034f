// The setup record a manifest turns into: defaults, computed counts and
// digests, field forms and overrides.
#include <gtest/gtest.h>

#include "file_time.h"
#include "format/digest.h"
#include "format/entry_records.h"
#include "manifest.h"
#include "messages_table.h"
#include "record_builder.h"
#include "settings_table.h"
#include "tool_fixture.h"

namespace orv::tool::test {
namespace {

// Make parses a manifest text against the test's scratch folder and turns it into a TSetupRecord.
// The tests check the settings an empty manifest gets and the counts, sizes and digests computed
// from the lists. They also check that manifest values and override_settings take precedence, and
// how each field form is stored: ISO time, number, string, flag, raw array and UTF-8 text. Further
// tests confirm that each section's typed reader finds the values where the manifest named them.
// Wherever setting 35 is not overridden it must equal SettingsChecksum over the finished settings.
// A final table test ties the count settings to the Count rule.
class Record : public TToolTest {
 protected:
  TSetupRecord Make(const std::string& manifest) { return MakeSetupRecord(ParseManifest(manifest, dir_)); }
};

TEST_F(Record, EmptyManifestMakesAMinimalValidRecord) {
  const TSetupRecord record = Make("{}");
  const TSettings& s = record.settings;
  // These twelve are Count-rule settings, as the table test below confirms, and with no lists each
  // of them is "0".
  for (int count : {98, 50, 96, 31, 54, 67, 93, 40, 25, 24, 45, 20}) EXPECT_EQ(s.Text(count), "0") << count;
  // Setting 26 is also a Count rule, yet it is 1 for an empty manifest; the overrides test shows
  // that a manifest value of 1 is accepted there as agreeing.
  EXPECT_EQ(s.Text(26), "1");
  EXPECT_EQ(s.Text(34), "1");
  EXPECT_EQ(s.Text(29), "");
  // The checksum is computed over the otherwise final settings, so it must equal SettingsChecksum
  // applied to the record's own settings.
  EXPECT_EQ(s.Text(35), SettingsChecksum(s));
  EXPECT_EQ(s.Text(48), "1");  // the uninstall log's step
  EXPECT_EQ(s.Text(58), "@$&%01\\Product");
  EXPECT_EQ(s.Text(30), "0");  // no licence item, so no licence page
  // With no languages given, one entry of four texts is made, holding the name and language id
  // with two empty texts; FieldForms shows the third is the licence kind.
  EXPECT_EQ(record.lists[kSectionLanguages].Texts(), (std::vector<std::string>{"English", "1033", "", ""}));
  // With no product name the default messages are made for "Product", the same name that appears
  // in setting 58.
  EXPECT_EQ(record.lists[kSectionMessages].Texts(), DefaultMessages("Product"));
  // Read back, the record holds exactly its sections.
  TRecordReader reader(record.Serialize());
  TSetupRecord back;
  // ReadAll must consume every serialized byte, so each section's writer and reader agree on its
  // length; message 40 is a spot check that the messages survived.
  back.ReadAll(reader);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(back.lists[kSectionMessages].Texts()[40], "Finish");
}

TEST_F(Record, CountsAndDerivedSettingsFollowTheManifest) {
  WriteText(Path("a.txt"), std::string(10, 'a'));
  WriteText(Path("b.txt"), std::string(20, 'b'));
  WriteText(Path("licence.rtf"), "{\\rtf1 x}");
  WriteText(Path("header.bmp"), "BM");
  // Files of 10 and 20 bytes, a password, and items of kinds 15 and 4 feed the computed settings
  // checked below.
  const TSetupRecord record = Make(R"({
    "product": "Acme Notes",
    "password": "secret",
    "files": [{"source": "a.txt", "target": "@$&%04\\a.txt"}, {"source": "b.txt", "target": "@$&%04\\b.txt"}],
    "folders": [{"path": "@$&%04\\logs"}],
    "registry": [{"root": 2, "key": "Software\\Acme"}, {"root": 1, "key": "Software\\Acme", "type": 2}],
    "ini": [{"file": "@$&%04\\a.ini", "section": "s", "key": "k"}],
    "commands": [{"file": "a", "timing": 0}, {"file": "b", "timing": 1}, {"file": "never", "timing": 2}],
    "uninstall_commands": [{"file": "u", "timing": 0}],
    "items": [{"kind": 15, "source": "licence.rtf"}, {"kind": 4, "source": "header.bmp"}]
  })");
  const TSettings& s = record.settings;
  // Setting 67 is the files count, 2. Setting 30 turns to 1 because a kind 15 item is present,
  // while 63 stays 0 even with a kind 4 item. The command entry with timing 2 does not enter the
  // step total in 48.
  const std::pair<int, const char*> expected[] = {
      {67, "2"}, {93, "1"}, {50, "2"}, {24, "1"}, {40, "3"}, {25, "1"}, {26, "1"},
      {23, "30"},  // bytes of all files
      {48, "9"},   // 2 files, 1 folder, 2 registry, 1 INI, the log, 2 commands that run
      {30, "1"}, {49, "1"}, {63, "0"}, {84, "0"}, {34, "1"},
      {58, "@$&%01\\Acme Notes"}, {65, "Acme Notes Installation"},
  };
  for (const auto& [index, text] : expected) EXPECT_EQ(s.Text(index), text) << "setting " << index;
  // Setting 29 holds TextDigest of the password rather than the password text.
  EXPECT_EQ(s.Text(29), TextDigest("secret"));
  EXPECT_EQ(s.Text(35), SettingsChecksum(s));
  const auto& commands = record.lists[kSectionCommands].Texts();
  // Commands are stored flat at six texts per entry, with installation and uninstall commands
  // sharing one list: 3 + 1 = 4 entries, or 24 texts. Text 1 of an entry is its file.
  ASSERT_EQ(commands.size(), 4u * 6);
  EXPECT_EQ(commands[1], "a");
  EXPECT_EQ(commands[3 * 6 + 1], "u");  // the uninstall commands follow the installation commands
  // Message 0 is built from the product name.
  EXPECT_EQ(record.lists[kSectionMessages].Texts()[0], "Welcome to the Acme Notes Setup Wizard");
}

TEST_F(Record, ExplicitValuesAndOverrides) {
  // Derived settings take the manifest's value; counts that agree are accepted.
  TSetupRecord record = Make(R"({"settings": {"48": "27", "23": "5", "26": 1, "0": "builder 1.0"}})");
  EXPECT_EQ(record.settings.Text(48), "27");
  EXPECT_EQ(record.settings.Text(23), "5");
  EXPECT_EQ(record.settings.Text(35), SettingsChecksum(record.settings));
  // Overrides are stored as given, and the checksum covers them unless it is
  // overridden itself.
  record = Make(R"({"override_settings": {"67": "9", "28": "other"}})");
  EXPECT_EQ(record.settings.Text(67), "9");
  EXPECT_EQ(record.settings.Text(35), SettingsChecksum(record.settings));
  // When 35 itself is overridden, the computed checksum is not written over it.
  record = Make(R"({"override_settings": {"35": "WRONG"}})");
  EXPECT_EQ(record.settings.Text(35), "WRONG");
}

TEST_F(Record, FieldForms) {
  WriteText(Path("a.txt"), "a");
  // The source's own time is set so that the third entry, which gives no time, can be seen to take
  // it from the file.
  ASSERT_TRUE(SetHostFileTime(Path("a.txt"), 133486382456780000));
  const TSetupRecord record = Make(R"({
    "files": [
      {"source": "a.txt", "target": "@$&%04\\caf\u00e9.txt", "time": "2024-01-02T03:04:05.678Z", "uninstall": false},
      {"source": "a.txt", "target": "b", "time": 42, "attributes": "1"},
      {"source": "a.txt", "target": "c"},
      ["raw", "0", "7", "0", "32"]
    ],
    "folders": [{"path": "x", "uninstall": true}],
    "languages": [{"name": "Deutsch", "langid": 1031, "licence_kind": 20, "messages": {"23": "Weiter >"}}]
  })");
  const TEntryList& files = record.lists[kSectionFiles];
  // The UTF-8 é in the manifest is stored as the single Windows-1252 byte E9.
  EXPECT_EQ(files.Text(0, 0), "@$&%04\\caf\xE9.txt");
  // The ISO time with milliseconds becomes FILETIME 133486382456780000, the same pair the FileTime
  // unit test checks.
  EXPECT_EQ(files.Text(0, 2), "133486382456780000");
  // "uninstall": false is stored as "0", and the string "1" given for attributes lands in field 4
  // unchanged.
  EXPECT_EQ(files.Text(0, 3), "0");
  EXPECT_EQ(files.Text(1, 2), "42");
  EXPECT_EQ(files.Text(1, 4), "1");
  EXPECT_EQ(files.Text(2, 1), "1");                   // overwrite default
  EXPECT_EQ(files.Text(2, 2), "133486382456780000");  // the source's own time
  // A raw array entry is stored text for text in its given order, with no defaults filled in.
  EXPECT_EQ(files.Text(3, 0), "raw");
  EXPECT_EQ(files.Text(3, 2), "7");
  EXPECT_EQ(record.lists[kSectionFolders].Text(0, 1), "1");
  EXPECT_EQ(record.lists[kSectionLanguages].Texts(), (std::vector<std::string>{"Deutsch", "1031", "20", ""}));
  const auto& messages = record.lists[kSectionMessages].Texts();
  // Message keys count from 1, so key "23" lands at index 22 and index 23 keeps its default.
  EXPECT_EQ(messages[22], "Weiter >");
  EXPECT_EQ(messages[23], "< Back");  // the others keep their defaults
}

// The manifest names the fields and the setup program reads them by their
// place: what the builder stores under a name is what the program's readers
// find there, read the program's way (the INI overwrite flag is on for any
// number but 0, every other flag only for 1).
TEST_F(Record, TheProgramsReadersFindEveryFieldTheManifestNames) {
  WriteText(Path("a.txt"), "a");
  const TSetupRecord r = Make(R"({
    "registry_variables": [{"root": 1, "key": "VK", "value_name": "VV", "default": "VD"}],
    "registry": [{"root": "02", "key": "RK", "value_name": "RV", "data": "RD", "type": 2, "overwrite": 2}],
    "uninstall_keys": [{"root": 3, "key": "UK", "value_name": "UV"}],
    "fonts": [{"name": "FN", "file": "FF"}],
    "shortcuts": [{"location": 4, "name": "SN", "target": "ST", "arguments": "SA", "description": "SD",
                   "icon_file": "SI", "icon_index": 7, "working_folder": "SW"}],
    "files": [{"source": "a.txt", "target": "FT", "overwrite": 2, "time": 42, "uninstall": false, "attributes": 33}],
    "folders": [{"path": "DP", "uninstall": false}],
    "commands": [{"note": "CN", "file": "CF", "parameters": "CP", "show": 5, "timing": 0, "wait": true}],
    "uninstall_commands": [{"file": "UF"}],
    "ini": [{"file": "IF", "section": "IS", "key": "IK", "value": "IV", "overwrite": 2, "uninstall": false}],
    "extra_uninstall": [{"code": "EC", "path": "EP"}],
    "components": [{"path": "CP"}],
    "languages": [{"name": "Deutsch", "langid": 1031, "licence_kind": 20}]
  })");
  const auto& l = r.lists;
  const TRegistryVariableEntry variable = ReadRegistryVariable(l[kSectionRegistryVariables], 0);
  EXPECT_EQ(variable.root.value, 1);
  EXPECT_EQ(variable.key + variable.valueName + variable.defaultText, "VKVVVD");
  const TRegistryEntry registry = ReadRegistryEntry(l[kSectionRegistryEntries], 0);
  EXPECT_EQ(registry.root.text, "02");
  EXPECT_EQ(registry.root.value, 2);
  EXPECT_EQ(registry.key + registry.valueName + registry.data, "RKRVRD");
  EXPECT_EQ(registry.type.value, 2);
  // Overwrite 2 is not 1, so the registry reader turns it off.
  EXPECT_FALSE(registry.overwrite);
  EXPECT_TRUE(registry.uninstall);
  const TUninstallKeyEntry key = ReadUninstallKey(l[kSectionUninstallKeys], 0);
  EXPECT_EQ(key.root.text + key.key + key.valueName, "3UKUV");
  const TFontEntry font = ReadFontEntry(l[kSectionFonts], 0);
  EXPECT_EQ(font.name + font.file, "FNFF");
  const TShortcutEntry shortcut = ReadShortcutEntry(l[kSectionShortcuts], 0);
  EXPECT_EQ(shortcut.location.value, 4);
  EXPECT_EQ(shortcut.name + shortcut.target + shortcut.arguments + shortcut.description + shortcut.iconFile +
                shortcut.workingFolder,
            "SNSTSASDSISW");
  EXPECT_EQ(shortcut.iconIndex, 7);
  const TFileEntry file = ReadFileEntry(l[kSectionFiles], 0);
  EXPECT_EQ(file.target, "FT");
  // Overwrite 2 on a files entry reads as the kReplaceOlder mode.
  EXPECT_EQ(file.mode, kReplaceOlder);
  EXPECT_EQ(file.time, 42);
  EXPECT_FALSE(file.uninstall);
  EXPECT_EQ(file.attributes, 33u);
  const TFolderEntry folder = ReadFolderEntry(l[kSectionFolders], 0);
  EXPECT_EQ(folder.path, "DP");
  EXPECT_FALSE(folder.uninstall);
  const TCommandEntry command = ReadCommandEntry(l[kSectionCommands], 0);
  EXPECT_EQ(command.note + command.file + command.parameters, "CNCFCP");
  EXPECT_EQ(command.show.value, 5);
  EXPECT_EQ(command.timing, 0);
  EXPECT_TRUE(command.wait.value);
  // UninstallCommands(r).first is 1 because one installation command precedes the uninstall one,
  // and the ends 1 and 2 are exclusive bounds into the shared list.
  EXPECT_EQ(ReadCommandEntry(l[kSectionCommands], UninstallCommands(r).first).file, "UF");
  EXPECT_EQ(InstallationCommands(r).end, 1);
  EXPECT_EQ(UninstallCommands(r).end, 2);
  const TIniEntry ini = ReadIniEntry(l[kSectionIniEntries], 0);
  EXPECT_EQ(ini.file + ini.section + ini.key + ini.value, "IFISIKIV");
  EXPECT_TRUE(ini.overwrite);
  EXPECT_FALSE(ini.uninstall);
  const TExtraUninstallEntry extra = ReadExtraUninstallEntry(l[kSectionExtraUninstall], 0);
  EXPECT_EQ(extra.code + extra.path, "ECEP");
  const TComponentEntry component = ReadComponentEntry(l[kSectionComponents], 0);
  EXPECT_EQ(component.path, "CP");
  // Fields left out take their defaults: a component reads as uninstalled and a language's
  // information kind as kDefaultInformationKind.
  EXPECT_TRUE(component.uninstall);
  const TLanguageEntry language = ReadLanguageEntry(l[kSectionLanguages], 0);
  EXPECT_EQ(language.name + language.languageId, "Deutsch1031");
  EXPECT_EQ(language.licenceKind, 20);
  EXPECT_EQ(language.informationKind, kDefaultInformationKind);
}

TEST(SettingsTable, EverySettingHasALabelAndCountsAreComputed) {
  // Each row of the settings table, from 0 to kSettingCount - 1, must carry a non-empty label.
  for (int i = 0; i < kSettingCount; ++i) EXPECT_NE(std::string(SettingRow(i).label), "") << i;
  // The Count rule covers 26 as well as the twelve that the empty-manifest test checks as "0".
  for (int count : {98, 50, 96, 31, 54, 67, 93, 40, 25, 24, 45, 20, 26})
    EXPECT_EQ(SettingRow(count).rule, TSettingRule::Count) << count;
}

}  // namespace
}  // namespace orv::tool::test
