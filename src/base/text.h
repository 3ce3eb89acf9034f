// Letter case in texts compared without regard to it: only the ASCII letters
// a to z are upper-cased, whatever the user's code page, as everywhere in the
// program.
#pragma once

#include <string>

namespace orv {

inline std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace orv
