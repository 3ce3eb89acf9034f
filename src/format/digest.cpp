/*
 * Hashes a text byte by byte into a string of the same length, and builds the settings checksum
 * from that hash.
 */
#include "format/digest.h"

#include <cstdint>

#include "format/setting_names.h"

namespace orv {

std::string TextDigest(const std::string& text) {
  const auto n = static_cast<uint32_t>(text.size());
  std::string out(text.size(), '\0');
  uint32_t acc = 0;
  for (uint32_t i = 1; i <= n; ++i) {
    const uint32_t c = static_cast<uint8_t>(text[i - 1]);
    acc = acc + c + (n - i) * acc;
    uint32_t v = c * acc + i;
    // Reduces v until it lies in 48 to 90; the uint32_t arithmetic above wraps modulo 2^32.
    do {
      v %= 90;
      if (v < 48) v += 48;
    } while (v < 48 || v > 90);
    out[i - 1] = static_cast<char>(v);
  }
  return out;
}

std::string SettingsChecksum(const TSettings& settings) {
  uint32_t sum = 0;
  // The checksum covers the settings up to the layout flag, not itself.
  for (int i = 0; i <= setting::SingleBlock; ++i)
    for (char c : settings.Text(i)) sum += static_cast<uint8_t>(c);
  // A byte sum above INT32_MAX prints as a negative decimal.
  return TextDigest(std::to_string(static_cast<int32_t>(sum)));
}

}  // namespace orv
