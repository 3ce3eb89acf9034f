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

// A value for a line-based file (an INI entry, the uninstall log): a line
// break or a zero inside it would end the line early and let the rest of the
// value stand as lines of its own, such as a section of files to delete, so
// each becomes a blank. Such characters cannot be part of a real path or name.
inline std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return text;
}

}  // namespace orv
