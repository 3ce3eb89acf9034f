// The program's command line: splitting it into words, and scanning the words
// for the start-up switches.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv {

// Word 0 is the program itself. Blanks and control characters separate words
// (as do empty pairs of double quotes between words); a stretch in double
// quotes may hold blanks; a word that begins and ends with a double quote
// loses those two quotes, and every other quote stays.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// What the switches asked for. A switch given twice counts once; of the
// valued ones the last occurrence wins.
struct TSwitches {
  bool silent = false;             // "/S", and the "/SILENT", "/VERYSILENT", "/QUIET", "/QN" people type
  bool noCancel = false;           // "/NC"
  bool clearSetting107 = false;    // "/SP"
  bool noSideImage = false;        // "/NR"
  bool help = false;               // "/?", "/HELP"
  bool suppressBoxes = false;      // "/SUPPRESSMSGBOXES"
  std::optional<std::string> destination;  // "/P=" or "/DIR=", as typed
  std::optional<std::string> group;        // "/G="
  std::optional<std::string> language;     // "/L="
  std::optional<std::string> logPath;      // "/LOG="
  // The arguments that matched no switch, in order.
  std::vector<std::string> ignored;
};

// Scans the arguments (words 1 onwards). Names are compared after upper-casing
// the ASCII letters; the flags must be the whole argument, the valued switches
// match their prefix and keep their value's letter case. A path value that
// begins and ends with a double quote (/P="C:\A B") loses the two: a file
// name never holds a quote. Any other argument is noted as ignored.
TSwitches ScanSwitches(const std::vector<std::string>& words);

// What "/?" shows: the switches and what they do.
extern const char* const kSwitchesHelp;

}  // namespace orv
