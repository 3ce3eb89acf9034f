/*
 * Builds the setup record from a parsed manifest. MakeSettings layers values in a fixed order:
 * table defaults, the manifest's settings, counts, layout, password digest, derived values and
 * then overrides. It computes the checksum last so that the checksum covers the final values. The
 * Put helpers throw TManifestError where a manifest value contradicts what they compute.
 * MakeSetupRecord then lays each list section's entries end to end, folding the uninstall commands
 * into the commands section and all messages into one list of stride 1.
 */
#include "record_builder.h"

#include <algorithm>

#include "errors.h"
#include "format/digest.h"
#include "format/entry_fields.h"
#include "format/entry_records.h"
#include "format/setting_names.h"
#include "list_tables.h"
#include "settings_table.h"

namespace orv::tool {

namespace {

// The uninstall commands have a list spec, their own manifest vector and their own count setting,
// but no section of their own, so they are told apart by name.
bool IsUninstallCommands(const TListSpec& spec) { return std::string(spec.name) == kUninstallCommands; }

size_t ListLength(const TManifest& manifest, const TListSpec& spec) {
  return IsUninstallCommands(spec) ? manifest.uninstallCommands.size() : manifest.lists[spec.section].size();
}

// The setting that holds the number of the list's entries.
int CountSetting(const TListSpec& spec) {
  return IsUninstallCommands(spec) ? setting::UninstallCommandCount : SectionInfo(spec.section).countSetting;
}

// Builds the manifest's path to a setting for error messages, e.g. Field(34) gives "settings.34".
std::string Field(int index) { return "settings." + std::to_string(index); }

// Every list's count is always written. A count the manifest gives is compared as text, so for
// three file entries "3" passes while "4", or even "03", throws.
void PutCounts(const TManifest& manifest, TSettings& settings) {
  for (const auto& spec : ManifestLists()) {
    const int index = CountSetting(spec);
    const std::string computed = std::to_string(ListLength(manifest, spec));
    const auto given = manifest.settings.find(index);
    if (given != manifest.settings.end() && given->second != computed)
      throw TManifestError(Field(index), std::string("is the number of ") + spec.name + " entries, " + computed +
                                             "; to store another value use override_settings");
    settings.Set(index, computed);
  }
}

// The layout field decides the single-block flag. A settings value for it is accepted only when it
// reads as the same flag.
void PutLayout(const TManifest& manifest, TSettings& settings) {
  const bool single = manifest.layout == TLayout::Single;
  const auto given = manifest.settings.find(setting::SingleBlock);
  if (given != manifest.settings.end() && ReadFlag(given->second) != single)
    throw TManifestError(Field(setting::SingleBlock), "contradicts \"layout\"; the layout sets it");
  settings.Set(setting::SingleBlock, single ? "1" : "0");
}

// A hand-given checksum is refused before the early return, so it fails even without a password.
// With no password, any digest in the manifest's settings stays as copied earlier. With a
// password, that digest must be absent and the password's TextDigest is stored instead.
void PutPassword(const TManifest& manifest, TSettings& settings) {
  if (manifest.settings.count(setting::Checksum))
    throw TManifestError(Field(setting::Checksum),
                         "the settings checksum is computed; to store another value use override_settings");
  if (!manifest.password) return;
  if (manifest.settings.count(setting::PasswordDigest))
    throw TManifestError("password", "give either a password or " + Field(setting::PasswordDigest) + ", not both");
  settings.Set(setting::PasswordDigest, TextDigest(*manifest.password));
}

bool HasItem(const TManifest& manifest, int kind) {
  return std::any_of(manifest.items.begin(), manifest.items.end(),
                     [kind](const TManifestItem& item) { return item.kind == kind; });
}

// A text page is shown when some language has its text among the items.
bool HasTextItem(const TManifest& manifest, int kindField, int32_t defaultKind) {
  // Looks at field kindField of each language entry, turns it into an item kind with TextKind and
  // defaultKind, and stops at the first kind found among the items.
  for (const auto& language : manifest.lists[kSectionLanguages])
    if (HasItem(manifest, TextKind(language[static_cast<size_t>(kindField)], defaultKind))) return true;
  return false;
}

uint64_t TotalFileSize(const TManifest& manifest) {
  uint64_t total = 0;
  for (const auto& source : manifest.fileSources) total += source.size;
  return total;
}

// The steps the installation run advances the progress bar by: one per file,
// folder, registry entry, font, shortcut, INI entry, registered component and
// installation command that runs, and one for the uninstall log.
int64_t ProgressSteps(const TManifest& manifest, const TSettings& settings) {
  const auto& lists = manifest.lists;
  int64_t steps = 0;
  for (TSection section : {kSectionFiles, kSectionFolders, kSectionRegistryEntries, kSectionFonts,
                           kSectionShortcuts, kSectionIniEntries})
    steps += static_cast<int64_t>(lists[section].size());
  // Reads the component count from the settings, not the manifest, so this relies on PutCounts
  // having run before PutDerived.
  if (settings.Flag(setting::ComponentCount)) steps += static_cast<int64_t>(lists[kSectionComponents].size());
  if (settings.Flag(setting::WriteUninstallLog)) ++steps;
  for (const auto& command : lists[kSectionCommands]) {
    const int32_t timing = ReadInteger(command[field::command::Timing]);
    // Only commands with timing 0 or 1 count. Example: two files, one folder, the uninstall log on
    // and commands with timings 0 and 2 give 2 + 1 + 1 + 1 = 5 steps.
    if (timing == 0 || timing == 1) ++steps;
  }
  return steps;
}

// Derived settings that the manifest may still set to a value of its own.
void PutDerived(const TManifest& manifest, TSettings& settings) {
  const std::pair<int, std::string> derived[] = {
      {setting::RequiredSpace, std::to_string(TotalFileSize(manifest))},
      {setting::LicencePage, HasTextItem(manifest, field::language::LicenceKind, kDefaultLicenceKind) ? "1" : "0"},
      {setting::InformationPage,
       HasTextItem(manifest, field::language::InformationKind, kDefaultInformationKind) ? "1" : "0"},
      {setting::HeaderImagePainted, HasItem(manifest, 4) ? "1" : "0"},
      {setting::SideImage, HasItem(manifest, 5) ? "1" : "0"},
  };
  for (const auto& [index, text] : derived)
    if (!manifest.settings.count(index)) settings.Set(index, text);
  // Computed after the other derived values, from the settings as they stand before the overrides
  // are applied.
  if (!manifest.settings.count(setting::ProgressSteps))
    settings.Set(setting::ProgressSteps, std::to_string(ProgressSteps(manifest, settings)));
}

TSettings MakeSettings(const TManifest& manifest) {
  TSettings settings;
  for (int i = 0; i < kSettingCount; ++i)
    if (SettingRow(i).rule == TSettingRule::Fixed) settings.Set(i, DefaultSettingText(i, manifest.product));
  // Count rows are skipped here because PutCounts checks and writes them.
  for (const auto& [index, text] : manifest.settings)
    if (SettingRow(index).rule != TSettingRule::Count) settings.Set(index, text);
  PutCounts(manifest, settings);
  PutLayout(manifest, settings);
  PutPassword(manifest, settings);
  PutDerived(manifest, settings);
  for (const auto& [index, text] : manifest.overrides) settings.Set(index, text);
  // Computed after the overrides so that it covers them too. An override that sets the checksum
  // itself is kept as it is.
  if (!manifest.overrides.count(setting::Checksum)) settings.Set(setting::Checksum, SettingsChecksum(settings));
  return settings;
}

void Append(std::vector<std::string>& texts, const std::vector<TEntry>& entries) {
  for (const auto& entry : entries) texts.insert(texts.end(), entry.begin(), entry.end());
}

}  // namespace

TSetupRecord MakeSetupRecord(const TManifest& manifest) {
  TSetupRecord record;
  record.settings = MakeSettings(manifest);
  for (int s = 0; s < kSectionMessages; ++s) {
    const auto section = static_cast<TSection>(s);
    auto& list = record.lists[section];
    const bool commands = section == kSectionCommands;
    // The commands section holds the installation commands followed by the uninstall commands, so
    // two of the first and one of the second give a count of 3.
    const size_t count = manifest.lists[section].size() + (commands ? manifest.uninstallCommands.size() : 0);
    list = TEntryList(SectionInfo(section).stride, static_cast<int32_t>(count));
    Append(list.Texts(), manifest.lists[section]);
    if (commands) Append(list.Texts(), manifest.uninstallCommands);
  }
  auto& messages = record.lists[kSectionMessages];
  messages = TEntryList(1, static_cast<int32_t>(manifest.messages.size() * kMessagesPerLanguage));
  // Each language's texts are wrapped as a single entry so that Append copies them in order. Two
  // languages give 2 × kMessagesPerLanguage texts.
  for (const auto& language : manifest.messages) Append(messages.Texts(), {language});
  return record;
}

}  // namespace orv::tool
