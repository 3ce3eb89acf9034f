// Fuzzes the splitting of the program's command line into words and the scan
// of its switches. Words come from the text in order and never hold a blank
// outside double quotes; a line of plain words, each quoted or not, splits
// back into those words; and every switch value is the rest of one word.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz_common.h"

namespace orv {
namespace {


bool IsSeparator(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; }

// A separator outside double quotes.
bool HasBareSeparator(const std::string& word) {
  bool quoted = false;
  for (const char c : word) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && IsSeparator(c)) return true;
  }
  return false;
}

// Each word is found in the line after the previous one; one that holds a
// separator outside quotes was a quoted stretch that lost its quotes.
void CheckWords(const std::string& line, const std::vector<std::string>& words) {
  size_t from = 0;
  size_t total = 0;
  for (const auto& word : words) {
    const std::string form = HasBareSeparator(word) ? "\"" + word + "\"" : word;
    const size_t at = line.find(form, from);
    FUZZ_REQUIRE(at != std::string::npos);
    from = at + form.size();
    total += word.size();
  }
  FUZZ_REQUIRE(total <= line.size());
}

bool EndsWith(const std::string& word, const std::string& end) {
  return word.size() >= end.size() && word.compare(word.size() - end.size(), end.size(), end) == 0;
}

// A value is the end of one of the words, or, for a path that came in quotes,
// the end of one without its quotes.
void CheckValue(const std::optional<std::string>& value, const std::vector<std::string>& words) {
  if (!value) return;
  bool found = false;
  for (size_t i = 1; i < words.size() && !found; ++i)
    found = EndsWith(words[i], *value) || EndsWith(words[i], "\"" + *value + "\"");
  FUZZ_REQUIRE(found);
}

// Plain words (no quote, no separator, not empty) joined by blanks, some
// quoted, split back into themselves.
void CheckJoinedWords(FuzzedDataProvider& input) {
  std::vector<std::string> words;
  std::string line;
  while (input.remaining_bytes() > 0 && words.size() < 16) {
    std::string word = fuzz::TakeText(input, 24);
    std::string plain;
    for (const char c : word)
      if (c != '"' && !IsSeparator(c) && c != '\0') plain += c;
    if (plain.empty()) continue;
    const bool quote = input.ConsumeBool();
    if (!line.empty()) line += std::string(input.ConsumeIntegralInRange<size_t>(1, 3), input.ConsumeBool() ? ' ' : '\t');
    line += quote ? "\"" + plain + "\"" : plain;
    words.push_back(plain);
  }
  FUZZ_REQUIRE(SplitCommandLine(line) == words);
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  FuzzedDataProvider input(data, size);
  const std::string line = input.ConsumeRandomLengthString(4096);
  const std::vector<std::string> words = SplitCommandLine(line);
  CheckWords(line, words);
  const TSwitches switches = ScanSwitches(words);
  for (const auto* value : {&switches.destination, &switches.group, &switches.language, &switches.logPath})
    CheckValue(*value, words);
  CheckJoinedWords(input);
  return 0;
}
