#include "list_tables.h"

#include <array>

namespace orv::tool {

namespace {

using K = TFieldKind;

constexpr TFieldSpec kRegistryVariable[] = {
    {"root", K::Number, nullptr}, {"key", K::Text, nullptr},
    {"value_name", K::Text, ""},  {"default", K::Text, ""},
};
constexpr TFieldSpec kRegistryEntry[] = {
    {"root", K::Number, nullptr}, {"key", K::Text, nullptr}, {"value_name", K::Text, ""},
    {"data", K::Text, ""},        {"type", K::Number, "0"},  {"overwrite", K::Flag, "1"},
    {"uninstall", K::Flag, "1"},
};
constexpr TFieldSpec kUninstallKey[] = {
    {"root", K::Number, nullptr}, {"key", K::Text, nullptr}, {"value_name", K::Text, ""},
};
constexpr TFieldSpec kFont[] = {{"name", K::Text, nullptr}, {"file", K::Text, nullptr}};
constexpr TFieldSpec kShortcut[] = {
    {"location", K::Number, nullptr}, {"name", K::Text, nullptr},      {"target", K::Text, nullptr},
    {"arguments", K::Text, ""},       {"description", K::Text, ""},    {"icon_file", K::Text, ""},
    {"icon_index", K::Number, "0"},   {"working_folder", K::Text, ""},
};
// The file time's default is the source file's own time (see the manifest).
constexpr TFieldSpec kFile[] = {
    {"target", K::Text, nullptr}, {"overwrite", K::Number, "1"}, {"time", K::Time, ""},
    {"uninstall", K::Flag, "1"},  {"attributes", K::Number, "32"},
};
constexpr TFieldSpec kFolder[] = {{"path", K::Text, nullptr}, {"uninstall", K::Flag, "1"}};
constexpr TFieldSpec kCommand[] = {
    {"note", K::Text, ""},    {"file", K::Text, nullptr}, {"parameters", K::Text, ""},
    {"show", K::Number, "1"}, {"timing", K::Number, "1"}, {"wait", K::Flag, "0"},
};
constexpr TFieldSpec kIniEntry[] = {
    {"file", K::Text, nullptr}, {"section", K::Text, nullptr}, {"key", K::Text, nullptr},
    {"value", K::Text, ""},     {"overwrite", K::Flag, "1"},    {"uninstall", K::Flag, "1"},
};
constexpr TFieldSpec kExtraUninstall[] = {{"code", K::Text, nullptr}, {"path", K::Text, nullptr}};
constexpr TFieldSpec kComponent[] = {{"path", K::Text, nullptr}, {"uninstall", K::Flag, "1"}};
constexpr TFieldSpec kLanguage[] = {
    {"name", K::Text, nullptr}, {"langid", K::Number, "1033"},
    {"licence_kind", K::Number, ""}, {"info_kind", K::Number, ""},
};

const std::array<TListSpec, 13> kLists = {{
    {"registry_variables", kSectionRegistryVariables, kRegistryVariable},
    {"registry", kSectionRegistryEntries, kRegistryEntry},
    {"uninstall_keys", kSectionUninstallKeys, kUninstallKey},
    {"fonts", kSectionFonts, kFont},
    {"shortcuts", kSectionShortcuts, kShortcut},
    {"files", kSectionFiles, kFile},
    {"folders", kSectionFolders, kFolder},
    {"commands", kSectionCommands, kCommand},
    {kUninstallCommands, kSectionCommands, kCommand},
    {"ini", kSectionIniEntries, kIniEntry},
    {"extra_uninstall", kSectionExtraUninstall, kExtraUninstall},
    {"components", kSectionComponents, kComponent},
    {"languages", kSectionLanguages, kLanguage},
}};

struct TItemKindName {
  uint8_t kind;
  const char* name;
};

constexpr TItemKindName kItemKinds[] = {
    {4, "header picture"},        {5, "side picture"},       {6, "background picture"},
    {7, "destination page icon"}, {8, "shortcuts page icon"}, {9, "password page icon"},
    {15, "licence text"},         {16, "information text"},
};

}  // namespace

std::span<const TListSpec> ManifestLists() { return kLists; }

const TListSpec& ListOf(TSection section) {
  for (const auto& list : kLists)
    if (list.section == section) return list;
  return kLists[0];
}

const char* ItemKindName(uint8_t kind) {
  for (const auto& entry : kItemKinds)
    if (entry.kind == kind) return entry.name;
  return nullptr;
}

}  // namespace orv::tool
