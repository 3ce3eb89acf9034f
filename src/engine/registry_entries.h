// Registry entries: the one registry write operation (also used for the
// fonts' values) and the registry step that writes the package's entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "os/os.h"

namespace orv {

// Type codes of a registry entry.
enum : int32_t { kRegistryText = 0, kRegistryBinary = 1, kRegistryNumber = 2 };

// One pair of hexadecimal characters: an optional "$", then hexadecimal
// digits up to the first other character; no digits give 0 ("4Z" is 4, "Z4"
// is 0).
uint8_t ReadHexPair(const std::string& pair);

// The value an entry's data text stands for under a type code; nothing for a
// type code other than 0, 1 and 2.
std::optional<os::TRegValue> RegistryValueOf(const std::string& data, int32_t typeCode);

enum class TRegistryWrite {
  Written,       // the value was set
  KeptExisting,  // not overwriting, and the value was there already
  KeyOnly,       // the type code names no value type: only the key was made
  NoKey,         // the key could not be opened or created, or the root is not a root
  NotWritten,    // the key is open but the value could not be set
};
bool Failed(TRegistryWrite outcome);
const char* Describe(TRegistryWrite outcome);

// Opens (creating as needed) the key under the predefined root 0x80000000 +
// root number and writes the value of the type code, unless the overwrite
// flag is off and the value exists already, whatever its type or data. Texts
// arrive expanded.
TRegistryWrite WriteRegistryValue(os::TRegistry& registry, int32_t rootNumber,
                                  const std::string& key, const std::string& name,
                                  const std::string& data, int32_t typeCode, bool overwrite);

}  // namespace orv
