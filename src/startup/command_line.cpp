/*
 * Splits a command line into words by scanning it once. SkipBetweenWords steps over separators and
 * empty quote pairs. WordEnd finds where a word stops, flipping a quoted flag at each double quote
 * so that blanks inside quotes stay in the word.
 */
#include "startup/command_line.h"

namespace orv {

namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  // Codes 1 to 32 separate words: the blank, the tab and every other control character, but not
  // byte 0.
  return code >= 1 && code <= 32;
}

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

size_t WordEnd(const std::string& text, size_t i) {
  bool quoted = false;
  for (; i < text.size(); ++i) {
    // An unmatched quote keeps quoted set to the end, so the rest of the line becomes one word.
    if (text[i] == '"') quoted = !quoted;
    else if (!quoted && IsSeparator(text[i])) break;
  }
  return i;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  size_t i = SkipBetweenWords(commandLine, 0);
  while (i < commandLine.size()) {
    const size_t end = WordEnd(commandLine, i);
    std::string word = commandLine.substr(i, end - i);
    // Only a word whose first and last characters are both quotes loses them: "C:\My Dir" becomes
    // C:\My Dir, but /D="x y" keeps its quotes.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
      word = word.substr(1, word.size() - 2);
    words.push_back(std::move(word));
    i = SkipBetweenWords(commandLine, end);
  }
  return words;
}

}  // namespace orv
