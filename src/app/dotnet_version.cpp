#include "app/dotnet_version.h"

#include <algorithm>

namespace orv {

namespace {

constexpr const char* kPolicyKey = "SOFTWARE\\Microsoft\\.NETFramework\\policy";
// Beyond this a power of ten is infinity or zero in a double anyway.
constexpr int kExponentLimit = 400;
constexpr int kMantissaDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer after an "E": optional sign, digits; 0 without digits.
int ReadExponent(const std::string& text, size_t i) {
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), kExponentLimit);
  return negative ? -value : value;
}

// mantissa × 10^scale, dividing by an exact power of ten for negative scales
// so that "1.1" read twice gives the same number as 11 / 10.
double Scale(double mantissa, int scale) {
  if (mantissa == 0) return 0;  // 0 × infinity would be NaN
  double power = 1.0;
  for (int i = 0; i < std::abs(scale) && i < kExponentLimit; ++i) power *= 10.0;
  return scale < 0 ? mantissa / power : mantissa * power;
}

}  // namespace

double ReadDecimal(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  double mantissa = 0;
  int digits = 0;  // taken into the mantissa; beyond a double's precision they only scale
  int scale = 0;
  int exponent = 0;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      if (digits < kMantissaDigits) {
        mantissa = mantissa * 10 + (c - '0');
        if (mantissa != 0) ++digits;  // leading zeros carry no precision
        if (seenPoint) --scale;
      } else if (!seenPoint) {
        scale = std::min(scale + 1, kExponentLimit);
      }
    } else if (c == '.') {
      if (seenPoint) break;
      seenPoint = true;
    } else if (c == 'e' || c == 'E') {
      exponent = ReadExponent(text, i + 1);
      break;
    }
  }
  const double value = Scale(mantissa, std::clamp(scale + exponent, -kExponentLimit, kExponentLimit));
  return negative ? -value : value;
}

std::vector<double> InstalledDotNetVersions(os::TRegistry& registry) {
  std::vector<double> versions;
  auto key = registry.OpenForReading(os::kHkeyLocalMachine, kPolicyKey);
  if (!key) return versions;
  for (const auto& name : key->SubkeyNames()) {
    const bool named = !name.empty() && (name[0] == 'v' || name[0] == 'V') &&
                       name.find('.') != std::string::npos;
    if (named) versions.push_back(ReadDecimal(name.substr(1)));
  }
  return versions;
}

}  // namespace orv
