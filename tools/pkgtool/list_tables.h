// The lists of the setup record as the manifest and the listings name them:
// each list's name and its entry fields in stored order, with the form a field
// takes and its default; and the names of the package item kinds.
#pragma once

#include <cstdint>
#include <span>

#include "format/setup_record.h"

namespace orv::tool {

enum class TFieldKind {
  Text,    // a JSON string
  Number,  // an integer, or a string stored as it is
  Flag,    // true/false, an integer, or a string stored as it is
  Time,    // a FILETIME integer, its decimal text, or an ISO 8601 UTC time
};

struct TFieldSpec {
  int position;  // the field's place in the stored entry (format/entry_fields.h)
  const char* name;
  TFieldKind kind;
  const char* fallback;  // nullptr: the manifest must give the field
};

struct TListSpec {
  const char* name;
  TSection section;
  std::span<const TFieldSpec> fields;
};

// In the record's order. The command section appears twice: the installation
// commands ("commands") and, after them, the uninstall commands.
std::span<const TListSpec> ManifestLists();
const TListSpec& ListOf(TSection section);
constexpr const char* kUninstallCommands = "uninstall_commands";

// What an item of the kind is for, or nullptr for kinds with no fixed use.
const char* ItemKindName(uint8_t kind);

}  // namespace orv::tool
