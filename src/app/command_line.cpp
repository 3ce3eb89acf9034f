/*
 * Splits a raw command line into words and maps those words onto TSwitches through two tables, one
 * of whole-word flags and one of prefixed switches that carry a value, each entry naming its field
 * as a pointer to member. ScanSwitches skips word 0 and hands every other word to ApplyArgument.
 * That function tries the flags first, then the value prefixes in table order, and otherwise
 * records the word as ignored.
 */
#include "app/command_line.h"
#include "base/text.h"

namespace orv {

namespace {

// Codes 1 to 32 cover the blank, tab and the other control characters; a NUL byte is not a
// separator and stays inside its word.
bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Only an adjacent pair of quotes is skipped, so in `a "" b` the pair counts as a gap, while `"x"`
// starts a word.
size_t SkipBetweenWords(const std::string& text, size_t i) {
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
    } else if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// Each quote toggles the quoted state, so the blank in `/P="C:\A B"` does not end the word; an
// unclosed quote runs the word to the end of the text.
size_t WordEnd(const std::string& text, size_t i) {
  bool quoted = false;
  for (; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (!quoted && IsSeparator(text[i])) break;
  }
  return i;
}

struct TValuedSwitch {
  const char* prefix;
  // The pointer to member lets one loop in ApplyArgument fill whichever optional field the table
  // entry names.
  std::optional<std::string> TSwitches::*value;
  bool path;  // a path's surrounding quotes are dropped
};

// In the order the arguments are compared with them.
const TValuedSwitch kValuedSwitches[] = {
    {"/P=", &TSwitches::destination, true},
    {"/DIR=", &TSwitches::destination, true},
    {"/G=", &TSwitches::group, true},
    {"/L=", &TSwitches::language, false},
    {"/LOG=", &TSwitches::logPath, true},
};

struct TFlagSwitch {
  const char* name;
  bool TSwitches::*flag;
};

// Several names point at the same member, so repeating or mixing them only sets true again.
const TFlagSwitch kFlagSwitches[] = {
    {"/S", &TSwitches::silent},
    {"/SILENT", &TSwitches::silent},
    {"/VERYSILENT", &TSwitches::silent},
    {"/QUIET", &TSwitches::silent},
    {"/QN", &TSwitches::silent},
    {"/NC", &TSwitches::noCancel},
    {"/SP", &TSwitches::clearSetting107},
    {"/NR", &TSwitches::noSideImage},
    {"/?", &TSwitches::help},
    {"/SUPPRESSMSGBOXES", &TSwitches::suppressBoxes},
    {"/HELP", &TSwitches::help},
};

// A value of a single quote character is kept, since both ends must be separate quotes.
std::string WithoutSurroundingQuotes(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

void ApplyArgument(const std::string& argument, TSwitches& switches) {
  const std::string upper = UpperAscii(argument);
  for (const auto& s : kFlagSwitches) {
    if (upper == s.name) {
      switches.*s.flag = true;
      return;
    }
  }
  for (const auto& s : kValuedSwitches) {
    const std::string prefix = s.prefix;
    // When the argument is shorter than the prefix, compare sees a shorter piece and reports no
    // match.
    if (upper.compare(0, prefix.size(), prefix) == 0) {
      // The value is cut from the original argument, so only matching ignores letter case and the
      // value keeps what was typed.
      std::string value = argument.substr(prefix.size());
      // Only path values lose their quotes; a quoted /L= value keeps them.
      switches.*s.value = s.path ? WithoutSurroundingQuotes(std::move(value)) : value;
      return;
    }
  }
  switches.ignored.push_back(argument);
}

}  // namespace

const char* const kSwitchesHelp =
    "/S\tinstall silently (also /SILENT, /VERYSILENT, /QUIET, /QN)\n"
    "/NC\tthe installation cannot be cancelled\n"
    "/NR\tno side picture on the welcome and finish pages\n"
    "/SP\tignored, kept for older command lines\n"
    "/P=folder\tinstall into this folder (also /DIR=)\n"
    "/G=name\tthe Start-menu folder's name\n"
    "/L=language\tchoose this language without asking\n"
    "/LOG=file\twrite what the setup does into this file\n"
    "/SUPPRESSMSGBOXES\tshow no message box: each takes OK, No or Cancel, and the log says so\n"
    "/? or /HELP\tshow this list and end\n\n"
    "Exit codes: 0 finished, 1 cancelled, 2 damaged package, 3 refused by a check, "
    "4 some items failed, 5 the setup program failed, 3010 finished but a restart is due.";

TSwitches ScanSwitches(const std::vector<std::string>& words) {
  TSwitches switches;
  for (size_t i = 1; i < words.size(); ++i) ApplyArgument(words[i], switches);
  return switches;
}

// For `"C:\Prog Files\setup.exe" /P="C:\A B"` the first word loses its quotes and becomes the
// program path; the second word starts with "/", so it keeps its quotes here and ScanSwitches
// strips them as a path value.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  size_t i = SkipBetweenWords(commandLine, 0);
  while (i < commandLine.size()) {
    const size_t end = WordEnd(commandLine, i);
    std::string word = commandLine.substr(i, end - i);
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
      word = word.substr(1, word.size() - 2);
    words.push_back(std::move(word));
    i = SkipBetweenWords(commandLine, end);
  }
  return words;
}

}  // namespace orv
