// The settings table: 121 texts addressed by number, read as a text, a flag or
// an integer through one accessor each.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orv {

constexpr int kSettingCount = 121;

// Flag reading: true unless the text is exactly "0" (an empty text is true).
bool ReadFlag(const std::string& text);
// Integer reading: optional sign, decimal digits up to the first other
// character, wrapping at 32 bits; 0 when there are no digits.
int32_t ReadInteger(const std::string& text);
// The same reading wrapping at 64 bits, as file times are stored.
int64_t ReadInteger64(const std::string& text);

class TSettings {
 public:
  const std::string& Text(int index) const { return texts_.at(static_cast<size_t>(index)); }
  bool Flag(int index) const { return ReadFlag(Text(index)); }
  int32_t Integer(int index) const { return ReadInteger(Text(index)); }
  void Set(int index, std::string value) { texts_.at(static_cast<size_t>(index)) = std::move(value); }

 private:
  std::array<std::string, kSettingCount> texts_;
};

}  // namespace orv
