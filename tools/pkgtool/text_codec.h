// The setup record's texts are 8-bit Windows-1252; the manifest and the JSON
// listing are UTF-8. The two conversions here are exact inverses, so a text
// survives build and inspect byte for byte.
#pragma once

#include <optional>
#include <string>

namespace orv::tool {

// nullopt when the input is not valid UTF-8 or holds a character that
// Windows-1252 cannot store.
std::optional<std::string> AnsiFromUtf8(const std::string& utf8);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace orv::tool
