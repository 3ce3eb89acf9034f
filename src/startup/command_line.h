// Splitting the program's command line into words, the way the start-up
// reads its switches.
#pragma once

#include <string>
#include <vector>

namespace orv {

// Word 0 is the program itself. Blanks and control characters separate words
// (as do empty pairs of double quotes between words); a stretch in double
// quotes may hold blanks; a word that begins and ends with a double quote
// loses those two quotes, and every other quote stays.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace orv
