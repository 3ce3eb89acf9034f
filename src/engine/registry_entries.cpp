/*
 * Turns the package's registry entries into registry writes: each entry's key, value name and data
 * are expanded for folder macros, converted to a typed value by the type code, and written under a
 * predefined root. The registry step writes every held entry in order, logs the outcome of each,
 * and returns how many failed; only NoKey and NotWritten count as failures.
 */
#include "engine/registry_entries.h"

#include "engine/macros.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "engine/system_steps.h"

namespace orv {

namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character, which ends
// ReadHexPair's run of digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

os::TRegValue TextValue(const std::string& data) {
  os::TRegValue value{os::TRegType::String, std::vector<uint8_t>(data.begin(), data.end())};
  value.data.push_back(0);  // the stored size counts the terminating zero
  return value;
}

// Pairs of characters, each one byte; a trailing odd character is ignored.
os::TRegValue BinaryValue(const std::string& data) {
  os::TRegValue value{os::TRegType::Binary, {}};
  // "41A" gives the one byte 0x41, the "A" having no partner; each pair goes through ReadHexPair,
  // so "Z1" gives 0.
  for (size_t i = 0; i + 1 < data.size(); i += 2) value.data.push_back(ReadHexPair(data.substr(i, 2)));
  return value;
}

os::TRegValue NumberValue(const std::string& data) {
  const auto number = static_cast<uint32_t>(ReadInteger(data));
  os::TRegValue value{os::TRegType::Dword, {}};
  // The number is stored least significant byte first: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<uint8_t>(number >> shift));
  return value;
}

}  // namespace

uint8_t ReadHexPair(const std::string& pair) {
  size_t i = !pair.empty() && pair[0] == '$' ? 1 : 0;
  unsigned value = 0;
  // Digits accumulate without a limit on length and the cast keeps the low byte, so "$1FF" reads
  // as 511 and returns 0xFF.
  for (; i < pair.size() && HexDigit(pair[i]) >= 0; ++i) value = value * 16 + static_cast<unsigned>(HexDigit(pair[i]));
  return static_cast<uint8_t>(value);
}

std::optional<os::TRegValue> RegistryValueOf(const std::string& data, int32_t typeCode) {
  switch (typeCode) {
    case kRegistryText: return TextValue(data);
    case kRegistryBinary: return BinaryValue(data);
    case kRegistryNumber: return NumberValue(data);
    default: return std::nullopt;
  }
}

bool Failed(TRegistryWrite outcome) {
  return outcome == TRegistryWrite::NoKey || outcome == TRegistryWrite::NotWritten;
}

const char* Describe(TRegistryWrite outcome) {
  switch (outcome) {
    case TRegistryWrite::Written: return "written";
    case TRegistryWrite::KeptExisting: return "kept the existing value";
    case TRegistryWrite::KeyOnly: return "key only (no value type)";
    case TRegistryWrite::NoKey: return "FAILED: the key could not be opened or created";
    case TRegistryWrite::NotWritten: return "FAILED: the value could not be written";
  }
  // Reached only for a value outside the named enumerators, which gets an empty text.
  return "";
}

TRegistryWrite WriteRegistryValue(os::TRegistry& registry, int32_t rootNumber,
                                  const std::string& key, const std::string& name,
                                  const std::string& data, int32_t typeCode, bool overwrite) {
  // Only the predefined roots are passed on: any other number would reach the
  // system as a handle, and might even be one of ours.
  const os::TRegRoot root = os::kRegRootBase + static_cast<uint32_t>(rootNumber);
  if (!os::IsPredefinedRoot(root)) return TRegistryWrite::NoKey;
  const auto opened = registry.OpenForWriting(root, key);
  if (!opened) return TRegistryWrite::NoKey;
  // The existence check comes before the type check, so with overwrite off an existing value is
  // kept even when the type code names no value type.
  if (!overwrite && opened->ValueExists(name)) return TRegistryWrite::KeptExisting;
  const auto value = RegistryValueOf(data, typeCode);
  // A type code other than 0, 1 and 2 leaves the key opened or created but sets no value.
  if (!value) return TRegistryWrite::KeyOnly;
  return opened->SetValue(name, *value) ? TRegistryWrite::Written : TRegistryWrite::NotWritten;
}

int RunRegistryStep(TStepContext& context) {
  TRunContext& state = context.state;
  const TEntryList& entries = state.record.lists[kSectionRegistryEntries];
  int failed = 0;
  for (int32_t e = 0; e < HeldEntries(entries); ++e) {
    const TRegistryEntry entry = ReadRegistryEntry(entries, e);
    const std::string key = ExpandMacros(state, entry.key);
    const std::string name = ExpandMacros(state, entry.valueName);
    const TRegistryWrite outcome = WriteRegistryValue(state.os.registry, entry.root.value, key, name,
                                                      ExpandMacros(state, entry.data), entry.type.value,
                                                      entry.overwrite);
    failed += Failed(outcome) ? 1 : 0;
    state.log.Write("registry entry ", e + 1, ": root ", Quoted(entry.root.text), ", key ", Quoted(key),
                    ", value ", Quoted(name), ", type ", Quoted(entry.type.text), ": ", Describe(outcome));
    // The bar advances once for every entry, whether it was written or failed.
    context.progress.Step();
  }
  return failed;
}

}  // namespace orv
