#include "format/settings.h"

namespace orv {

bool ReadFlag(const std::string& text) { return text != "0"; }

int64_t ReadInteger64(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  return static_cast<int64_t>(negative ? 0 - value : value);
}

// Wrapping arithmetic keeps the low 32 bits of every step, so they are the
// 64-bit reading's low 32 bits.
int32_t ReadInteger(const std::string& text) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ReadInteger64(text))));
}

}  // namespace orv
