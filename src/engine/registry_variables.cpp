/*
 * Reads the registry variables: for each entry of the package's list, the string value under its
 * root, key and value name, or the entry's default text when the key or value is missing, not a
 * string, or empty. Values come back in list order, so macro number 81 takes index 0, and each one
 * is logged.
 */
#include "engine/registry_variables.h"

#include <algorithm>

#include "base/install_log.h"
#include "format/entry_records.h"

namespace orv {

std::string StringValueText(const os::TRegValue& value) {
  if (value.type != os::TRegType::String) return {};
  // The text stops at the first zero byte, dropping the terminator and anything after it; data
  // with no zero byte is taken whole.
  const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
  return std::string(value.data.begin(), end);
}

std::string ResolveRegistryVariable(os::TRegistry& registry, int32_t root, const std::string& keyPath,
                                    const std::string& valueName, const std::string& defaultText) {
  const os::TRegRoot rootKey = os::kRegRootBase + static_cast<uint32_t>(root);
  std::string text;
  if (auto key = registry.OpenForReading(rootKey, keyPath)) {
    os::TRegValue value;
    if (key->QueryValue(valueName, value)) text = StringValueText(value);
  }
  return text.empty() ? defaultText : text;
}

std::vector<std::string> ResolveRegistryVariables(os::TRegistry& registry, const TEntryList& list,
                                                  TInstallLog& log) {
  std::vector<std::string> values;
  for (int32_t e = 0; e < HeldEntries(list); ++e) {
    const TRegistryVariableEntry variable = ReadRegistryVariable(list, e);
    values.push_back(ResolveRegistryVariable(registry, variable.root.value, variable.key, variable.valueName,
                                             variable.defaultText));
    log.Write("registry variable ", e + 1, ": root ", variable.root.text, ", key ", Quoted(variable.key),
              ", value ", Quoted(variable.valueName), " = ", Quoted(values.back()));
  }
  return values;
}

}  // namespace orv
