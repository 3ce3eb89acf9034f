// Folder macros ("@$&%" and two digits) in texts of the package: every text
// that names a folder or path passes through ExpandMacros at its use, so that
// a package built elsewhere lands in this machine's folders.
#pragma once

#include <string>

namespace orv {

struct TRunContext;

constexpr const char* kMacroMarker = "@$&%";

// The value of one macro number, without a trailing backslash; empty for the
// numbers that stand for nothing (and every number above 100).
std::string MacroFolder(TRunContext& state, int number);

// The text with every folder macro replaced; it never fails.
std::string ExpandMacros(TRunContext& state, const std::string& text);

// The destination folder value for a destination edit's text: the text with a
// backslash appended unless it ends with one, "\" for an empty text.
std::string DestinationFolderValue(const std::string& editText);

}  // namespace orv
