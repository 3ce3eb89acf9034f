#include "engine/registry_variables.h"

#include <algorithm>

#include "base/install_log.h"
#include "format/settings.h"

namespace orv {

std::string StringValueText(const os::TRegValue& value) {
  if (value.type != os::TRegType::String) return {};
  const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
  return std::string(value.data.begin(), end);
}

std::string ResolveRegistryVariable(os::TRegistry& registry, const std::string& root,
                                    const std::string& keyPath, const std::string& valueName,
                                    const std::string& defaultText) {
  const os::TRegRoot rootKey = os::kRegRootBase + static_cast<uint32_t>(ReadInteger(root));
  std::string text;
  if (auto key = registry.OpenForReading(rootKey, keyPath)) {
    os::TRegValue value;
    if (key->QueryValue(valueName, value)) text = StringValueText(value);
  }
  return text.empty() ? defaultText : text;
}

std::vector<std::string> ResolveRegistryVariables(os::TRegistry& registry, const TEntryList& list,
                                                  TInstallLog& log) {
  // Only the entries the record holds are looked up: a damaged count must not
  // send the start-up through billions of empty entries.
  const int64_t held = (static_cast<int64_t>(list.Texts().size()) + list.Stride() - 1) / list.Stride();
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(list.Count(), held));
  std::vector<std::string> values;
  for (int32_t e = 0; e < count; ++e) {
    values.push_back(ResolveRegistryVariable(registry, list.Text(e, 0), list.Text(e, 1),
                                             list.Text(e, 2), list.Text(e, 3)));
    log.Write("registry variable ", e + 1, ": root ", list.Text(e, 0), ", key ",
              Quoted(list.Text(e, 1)), ", value ", Quoted(list.Text(e, 2)), " = ",
              Quoted(values.back()));
  }
  return values;
}

}  // namespace orv
