// Fuzzes the folder macros: any text, with any registry variables, language
// name and destination folder behind the macros, expands and ends. A text
// without a marker stays as it is; a macro between plain texts is replaced by
// its folder and nothing else; a folder loses one trailing backslash.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/macros.h"
#include "engine/run_context.h"
#include "fuzz_common.h"
#include "os/sim/sim.h"

namespace orv {
namespace {


bool HasMarkerCharacter(const std::string& text) { return text.find_first_of("@$&%") != std::string::npos; }

// One machine for the whole run: expanding reads it and never changes it.
sim::TSimMachine& Machine() {
  static sim::TSimMachine machine;
  return machine;
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  FuzzedDataProvider input(data, size);
  TRunContext state(Machine().Os());
  const size_t variables = input.ConsumeIntegralInRange<size_t>(0, 20);
  for (size_t i = 0; i < variables; ++i) state.registryVariables.push_back(fuzz::TakeText(input, 64));
  state.destinationFolder = fuzz::TakeText(input, 64);
  state.startup.languageName = fuzz::TakeText(input, 32);
  const int number = input.ConsumeIntegralInRange<int>(-5, 260);
  const std::string before = fuzz::TakeText(input, 64);
  const std::string after = fuzz::TakeText(input, 64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  // The folders the input gives are taken with one trailing backslash
  // dropped; the machine's own end in none.
  const auto dropOne = [](std::string text) {
    if (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
  };
  size_t longest = 0;
  for (int n = 0; n <= 100; ++n) {
    const std::string folder = MacroFolder(state, n);
    if (n == 4) FUZZ_REQUIRE(folder == dropOne(state.destinationFolder));
    else if (n == 21) FUZZ_REQUIRE(folder == dropOne(state.startup.languageName));
    else if (n > 80) FUZZ_REQUIRE(folder == (static_cast<size_t>(n - 81) < variables ? dropOne(state.registryVariables[static_cast<size_t>(n - 81)]) : ""));
    else FUZZ_REQUIRE(folder.empty() || folder.back() != '\\');
    longest = std::max(longest, folder.size());
  }
  FUZZ_REQUIRE(MacroFolder(state, number).size() <= longest);

  const std::string expanded = ExpandMacros(state, text);
  if (text.find(kMacroMarker) == std::string::npos) FUZZ_REQUIRE(expanded == text);
  // Each of at most 256 replacements puts in one folder (or its short form,
  // shorter than 260) for at least the marker.
  FUZZ_REQUIRE(expanded.size() <= text.size() + 256 * std::max<size_t>(longest, 260));

  // A two-digit macro between texts that hold no marker character, with a
  // folder that holds none either, becomes that folder.
  const int code = ((number % 100) + 100) % 100;
  if (code < 41 || code > 80) {
    const std::string folder = MacroFolder(state, code);
    if (!HasMarkerCharacter(before) && !HasMarkerCharacter(after) && !HasMarkerCharacter(folder)) {
      const std::string digits = std::string(1, static_cast<char>('0' + code / 10)) + static_cast<char>('0' + code % 10);
      FUZZ_REQUIRE(ExpandMacros(state, before + kMacroMarker + digits + after) == before + folder + after);
    }
  }
  const std::string value = DestinationFolderValue(text);
  FUZZ_REQUIRE(!value.empty() && value.back() == '\\' && value.compare(0, text.size(), text) == 0);
  return 0;
}
