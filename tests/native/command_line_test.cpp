#include <gtest/gtest.h>

#include "app/command_line.h"

namespace orv {
namespace {

using TWords = std::vector<std::string>;

TEST(CommandLineSplit, WordsQuotesAndSeparators) {
  struct Case { std::string line; TWords words; };
  const Case cases[] = {
      {"setup.exe", {"setup.exe"}},
      {"", {}},
      {"   \t  ", {}},
      {"\"C:\\My Files\\setup.exe\" /S", {"C:\\My Files\\setup.exe", "/S"}},
      // Control characters separate words like blanks do.
      {"setup.exe\t/S\x01/NC\x1f/NR", {"setup.exe", "/S", "/NC", "/NR"}},
      // Empty quotes between words are passed over; inside a word they stay.
      {"setup.exe \"\" /S", {"setup.exe", "/S"}},
      {"setup.exe a\"\"b", {"setup.exe", "a\"\"b"}},
      // A quote that opens after "=" stays part of the value; quoting the whole
      // argument gives the value without quotes.
      {"setup.exe /P=\"C:\\Program Files\\App\"", {"setup.exe", "/P=\"C:\\Program Files\\App\""}},
      {"setup.exe \"/P=C:\\Program Files\\App\"", {"setup.exe", "/P=C:\\Program Files\\App"}},
      // A stretch in quotes joins blanks to the word; only enclosing quotes go.
      {"setup.exe ab\"c d\"e", {"setup.exe", "ab\"c d\"e"}},
      {"setup.exe \"unclosed tail", {"setup.exe", "\"unclosed tail"}},
      {"setup.exe \"", {"setup.exe", "\""}},
      {"  setup.exe   test  ", {"setup.exe", "test"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(CommandLineSwitches, MatchingRules) {
  struct Case {
    TWords arguments;
    bool silent, noCancel, sp, nr;
  };
  const Case cases[] = {
      {{"/S"}, true, false, false, false},
      {{"/s"}, true, false, false, false},
      {{"/nc", "/Sp", "/nR"}, false, true, true, true},
      // Whole-argument switches do not match a longer argument.
      {{"/SX", "/S ", "/NCX", "S", "-S", "/SPX"}, false, false, false, false},
      {{"/S", "/S"}, true, false, false, false},
  };
  for (const auto& c : cases) {
    TWords words = {"setup.exe"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    const TSwitches s = ScanSwitches(words);
    EXPECT_EQ(s.silent, c.silent) << c.arguments[0];
    EXPECT_EQ(s.noCancel, c.noCancel) << c.arguments[0];
    EXPECT_EQ(s.clearSetting107, c.sp) << c.arguments[0];
    EXPECT_EQ(s.noSideImage, c.nr) << c.arguments[0];
    EXPECT_FALSE(s.destination || s.group || s.language || s.logPath) << c.arguments[0];
  }
}

TEST(CommandLineSwitches, ValuesKeepTheirCaseAndTheLastOneWins) {
  const TSwitches s = ScanSwitches({"setup.exe", "/p=D:\\Apps\\MyProduct", "/L=eng", "/l=Deutsch",
                                    "/g=My Group", "/log=C:\\Logs\\Setup.LOG", "/P", "/G"});
  EXPECT_EQ(s.destination, "D:\\Apps\\MyProduct");
  EXPECT_EQ(s.language, "Deutsch");
  EXPECT_EQ(s.group, "My Group");
  EXPECT_EQ(s.logPath, "C:\\Logs\\Setup.LOG");
}

TEST(CommandLineSwitches, EmptyValuesAndWordZero) {
  // "/P=" with nothing after it empties the destination; word 0 is never an
  // argument, even when it looks like a switch.
  const TSwitches s = ScanSwitches({"/S", "/P=", "/L="});
  EXPECT_FALSE(s.silent);
  EXPECT_EQ(s.destination, "");
  EXPECT_EQ(s.language, "");
  EXPECT_FALSE(ScanSwitches({"/S"}).silent);
}

}  // namespace
}  // namespace orv
