// The 121 settings as the package tool knows them: a short label for the
// listings and the text a built package holds when the manifest gives none.
#pragma once

#include <string>

namespace orv::tool {

enum class TSettingRule {
  Fixed,    // the default below, with "%p" standing for the product name
  Count,    // the number of entries of a list; always computed
  Derived,  // computed by the builder from the rest of the manifest
};

struct TSettingRow {
  int index;
  TSettingRule rule;
  const char* fallback;
  const char* label;
};

const TSettingRow& SettingRow(int index);
// The fallback with the product name put in.
std::string DefaultSettingText(int index, const std::string& product);
// A default text with every "%p" replaced by the product name.
std::string WithProduct(const char* pattern, const std::string& product);

}  // namespace orv::tool
