/*
 * Constant tables describe each setup-record list: for every field, its place in the stored entry,
 * its manifest name, its kind and a default text, where nullptr makes the field required. A second
 * table names the item kinds that have a fixed use. A compile-time check proves every field row
 * sits at its stored position, so other code can index an entry's texts by a field constant and
 * find the matching row. ManifestLists hands out the whole list table in record order, and the two
 * lookups scan their tables linearly.
 */
#include "list_tables.h"

#include <array>

#include "format/entry_fields.h"

namespace orv::tool {

namespace {

using K = TFieldKind;

namespace rv = field::registry_variable;
// A default of "" lets the manifest omit the field, which is then stored as an empty text; nullptr
// makes the field required.
constexpr TFieldSpec kRegistryVariable[] = {
    {rv::Root, "root", K::Number, nullptr}, {rv::Key, "key", K::Text, nullptr},
    {rv::ValueName, "value_name", K::Text, ""}, {rv::Default, "default", K::Text, ""},
};
namespace re = field::registry_entry;
constexpr TFieldSpec kRegistryEntry[] = {
    {re::Root, "root", K::Number, nullptr},  {re::Key, "key", K::Text, nullptr},
    {re::ValueName, "value_name", K::Text, ""}, {re::Data, "data", K::Text, ""},
    {re::Type, "type", K::Number, "0"},      {re::Overwrite, "overwrite", K::Flag, "1"},
    {re::Uninstall, "uninstall", K::Flag, "1"},
};
namespace uk = field::uninstall_key;
constexpr TFieldSpec kUninstallKey[] = {
    {uk::Root, "root", K::Number, nullptr}, {uk::Key, "key", K::Text, nullptr},
    {uk::ValueName, "value_name", K::Text, ""},
};
namespace fo = field::font;
constexpr TFieldSpec kFont[] = {{fo::Name, "name", K::Text, nullptr}, {fo::File, "file", K::Text, nullptr}};
namespace sc = field::shortcut;
constexpr TFieldSpec kShortcut[] = {
    {sc::Location, "location", K::Number, nullptr}, {sc::Name, "name", K::Text, nullptr},
    {sc::Target, "target", K::Text, nullptr},       {sc::Arguments, "arguments", K::Text, ""},
    {sc::Description, "description", K::Text, ""},  {sc::IconFile, "icon_file", K::Text, ""},
    {sc::IconIndex, "icon_index", K::Number, "0"},  {sc::WorkingFolder, "working_folder", K::Text, ""},
};
// The file time's default is the source file's own time (see the manifest).
namespace fi = field::file;
constexpr TFieldSpec kFile[] = {
    {fi::Target, "target", K::Text, nullptr},   {fi::Overwrite, "overwrite", K::Number, "1"},
    {fi::Time, "time", K::Time, ""},            {fi::Uninstall, "uninstall", K::Flag, "1"},
    {fi::Attributes, "attributes", K::Number, "32"},
};
namespace fd = field::folder;
constexpr TFieldSpec kFolder[] = {{fd::Path, "path", K::Text, nullptr}, {fd::Uninstall, "uninstall", K::Flag, "1"}};
namespace co = field::command;
constexpr TFieldSpec kCommand[] = {
    {co::Note, "note", K::Text, ""},     {co::File, "file", K::Text, nullptr},
    {co::Parameters, "parameters", K::Text, ""}, {co::Show, "show", K::Number, "1"},
    {co::Timing, "timing", K::Number, "1"}, {co::Wait, "wait", K::Flag, "0"},
};
namespace in = field::ini;
constexpr TFieldSpec kIniEntry[] = {
    {in::File, "file", K::Text, nullptr}, {in::Section, "section", K::Text, nullptr},
    {in::Key, "key", K::Text, nullptr},   {in::Value, "value", K::Text, ""},
    {in::Overwrite, "overwrite", K::Flag, "1"}, {in::Uninstall, "uninstall", K::Flag, "1"},
};
namespace eu = field::extra_uninstall;
constexpr TFieldSpec kExtraUninstall[] = {{eu::Code, "code", K::Text, nullptr}, {eu::Path, "path", K::Text, nullptr}};
namespace cm = field::component;
constexpr TFieldSpec kComponent[] = {{cm::Path, "path", K::Text, nullptr}, {cm::Uninstall, "uninstall", K::Flag, "1"}};
namespace la = field::language;
// The licence and information kinds default to an empty text rather than a number; langid defaults
// to 1033.
constexpr TFieldSpec kLanguage[] = {
    {la::Name, "name", K::Text, nullptr},             {la::LanguageId, "langid", K::Number, "1033"},
    {la::LicenceKind, "licence_kind", K::Number, ""}, {la::InformationKind, "info_kind", K::Number, ""},
};

// Rows follow the record's order. The command section appears twice with the same kCommand fields:
// first for installation commands, then for uninstall commands.
constexpr std::array<TListSpec, 13> kLists = {{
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

// Evaluated at compile time. For example, if kFile listed time before overwrite, row 1 would carry
// position 2 and the static_assert would stop the build.
constexpr bool FieldsInStoredOrder() {
  for (const auto& list : kLists)
    for (size_t f = 0; f < list.fields.size(); ++f)
      if (list.fields[f].position != static_cast<int>(f)) return false;
  return true;
}
static_assert(FieldsInStoredOrder(), "every field's row sits at its place in the stored entry");

struct TItemKindName {
  uint8_t kind;
  const char* name;
};

// Any kind missing here, such as 0 or 10, has no fixed use and maps to nullptr.
constexpr TItemKindName kItemKinds[] = {
    {4, "header picture"},        {5, "side picture"},       {6, "background picture"},
    {7, "destination page icon"}, {8, "shortcuts page icon"}, {9, "password page icon"},
    {15, "licence text"},         {16, "information text"},
};

}  // namespace

std::span<const TListSpec> ManifestLists() { return kLists; }

// Scans in table order, so kSectionCommands always yields the "commands" row and never the
// uninstall_commands row. A section with no row returns kLists[0], the registry_variables row.
const TListSpec& ListOf(TSection section) {
  for (const auto& list : kLists)
    if (list.section == section) return list;
  return kLists[0];
}

// A linear scan over the eight entries; an unlisted kind returns nullptr.
const char* ItemKindName(uint8_t kind) {
  for (const auto& entry : kItemKinds)
    if (entry.kind == kind) return entry.name;
  return nullptr;
}

}  // namespace orv::tool
