#include "record_builder.h"

#include <algorithm>

#include "errors.h"
#include "format/digest.h"
#include "list_tables.h"
#include "settings_table.h"

namespace orv::tool {

namespace {

struct TCountSetting {
  int index;
  const char* list;  // the manifest list whose length it is
};

constexpr TCountSetting kCountSettings[] = {
    {98, "registry_variables"}, {50, "registry"},   {96, "uninstall_keys"},  {31, "fonts"},
    {54, "shortcuts"},          {67, "files"},      {93, "folders"},         {40, "commands"},
    {25, kUninstallCommands},   {24, "ini"},        {45, "extra_uninstall"}, {20, "components"},
    {26, "languages"},
};

size_t ListLength(const TManifest& manifest, const std::string& list) {
  if (list == kUninstallCommands) return manifest.uninstallCommands.size();
  for (const auto& spec : ManifestLists())
    if (list == spec.name) return manifest.lists[spec.section].size();
  return 0;
}

std::string Field(const std::string& index) { return "settings." + index; }

void PutCounts(const TManifest& manifest, TSettings& settings) {
  for (const auto& count : kCountSettings) {
    const std::string computed = std::to_string(ListLength(manifest, count.list));
    const auto given = manifest.settings.find(count.index);
    if (given != manifest.settings.end() && given->second != computed)
      throw TManifestError(Field(std::to_string(count.index)),
                           std::string("is the number of ") + count.list + " entries, " + computed +
                               "; to store another value use override_settings");
    settings.Set(count.index, computed);
  }
}

void PutLayout(const TManifest& manifest, TSettings& settings) {
  const bool single = manifest.layout == TLayout::Single;
  const auto given = manifest.settings.find(34);
  if (given != manifest.settings.end() && ReadFlag(given->second) != single)
    throw TManifestError(Field("34"), "contradicts \"layout\"; the layout sets it");
  settings.Set(34, single ? "1" : "0");
}

void PutPassword(const TManifest& manifest, TSettings& settings) {
  if (manifest.settings.count(35))
    throw TManifestError(Field("35"), "the settings checksum is computed; to store another value use override_settings");
  if (!manifest.password) return;
  if (manifest.settings.count(29)) throw TManifestError("password", "give either a password or settings.29, not both");
  settings.Set(29, TextDigest(*manifest.password));
}

bool HasItem(const TManifest& manifest, int kind) {
  return std::any_of(manifest.items.begin(), manifest.items.end(),
                     [kind](const TManifestItem& item) { return item.kind == kind; });
}

// A text page is shown when some language has its text among the items.
bool HasTextItem(const TManifest& manifest, int field, int fallbackKind) {
  for (const auto& language : manifest.lists[kSectionLanguages]) {
    const std::string& kind = language[static_cast<size_t>(field)];
    if (HasItem(manifest, kind.empty() ? fallbackKind : ReadInteger(kind))) return true;
  }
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
  if (settings.Flag(20)) steps += static_cast<int64_t>(lists[kSectionComponents].size());
  if (settings.Flag(56)) ++steps;
  for (const auto& command : lists[kSectionCommands]) {
    const int32_t timing = ReadInteger(command[4]);
    if (timing == 0 || timing == 1) ++steps;
  }
  return steps;
}

// Derived settings that the manifest may still set to a value of its own.
void PutDerived(const TManifest& manifest, TSettings& settings) {
  const std::pair<int, std::string> derived[] = {
      {23, std::to_string(TotalFileSize(manifest))},
      {30, HasTextItem(manifest, 2, 15) ? "1" : "0"},
      {84, HasTextItem(manifest, 3, 16) ? "1" : "0"},
      {49, HasItem(manifest, 4) ? "1" : "0"},
      {63, HasItem(manifest, 5) ? "1" : "0"},
  };
  for (const auto& [index, text] : derived)
    if (!manifest.settings.count(index)) settings.Set(index, text);
  if (!manifest.settings.count(48)) settings.Set(48, std::to_string(ProgressSteps(manifest, settings)));
}

TSettings MakeSettings(const TManifest& manifest) {
  TSettings settings;
  for (int i = 0; i < kSettingCount; ++i)
    if (SettingRow(i).rule == TSettingRule::Fixed) settings.Set(i, DefaultSettingText(i, manifest.product));
  for (const auto& [index, text] : manifest.settings)
    if (SettingRow(index).rule != TSettingRule::Count) settings.Set(index, text);
  PutCounts(manifest, settings);
  PutLayout(manifest, settings);
  PutPassword(manifest, settings);
  PutDerived(manifest, settings);
  for (const auto& [index, text] : manifest.overrides) settings.Set(index, text);
  if (!manifest.overrides.count(35)) settings.Set(35, SettingsChecksum(settings));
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
    const size_t count = manifest.lists[section].size() + (commands ? manifest.uninstallCommands.size() : 0);
    list = TEntryList(SectionInfo(section).stride, static_cast<int32_t>(count));
    Append(list.Texts(), manifest.lists[section]);
    if (commands) Append(list.Texts(), manifest.uninstallCommands);
  }
  auto& messages = record.lists[kSectionMessages];
  messages = TEntryList(1, static_cast<int32_t>(manifest.messages.size() * kMessagesPerLanguage));
  for (const auto& language : manifest.messages) Append(messages.Texts(), {language});
  return record;
}

}  // namespace orv::tool
