/*
 * Tests the record format helpers: ReadFlag and ReadInteger parse setting text, TextDigest maps
 * text to characters in '0'..'Z' of the same length, and TSetupRecord must round-trip through
 * Serialize and its readers. A record cut in half is read settings first, then registry variables,
 * then lists, with a setting changed in between.
 */
#include <gtest/gtest.h>

#include "format/digest.h"
#include "format/settings.h"
#include "format/setup_record.h"

namespace orv {
namespace {

// ReadFlag is false only for exactly "0". ReadInteger takes an optional sign and then leading
// digits, and wraps modulo 2^32: 2147483648 becomes INT32_MIN and 18446744073709551621 (2^64 + 5)
// becomes 5. A leading space yields 0.
TEST(SettingReading, FlagsAndIntegers) {
  struct Case { const char* text; bool flag; int32_t integer; };
  const Case cases[] = {
      {"", true, 0},       {"0", false, 0},       {"00", true, 0},
      {" 5", true, 0},     {"+7", true, 7},       {"-1", true, -1},
      {"12abc", true, 12}, {"4294967297", true, 1}, {"-", true, 0},
      {"abc", true, 0},    {"2147483648", true, INT32_MIN}, {"18446744073709551621", true, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFlag(c.text), c.flag) << '"' << c.text << '"';
    EXPECT_EQ(ReadInteger(c.text), c.integer) << '"' << c.text << '"';
  }
}

// Beyond one fixed value, every digest must keep the input's length and use only characters from
// '0' to 'Z', even for bytes of 0xff.
TEST(TextDigest, KnownValues) {
  EXPECT_EQ(TextDigest("abc"), "2X<");
  EXPECT_EQ(TextDigest(""), "");
  for (const std::string& text : {std::string("a"), std::string("password"), std::string(300, static_cast<char>(0xff))}) {
    const std::string digest = TextDigest(text);
    ASSERT_EQ(digest.size(), text.size());
    for (char c : digest) EXPECT_TRUE(c >= '0' && c <= 'Z') << text;
  }
}

TEST(SetupRecord, RoundTripAndShortRecords) {
  TSetupRecord record;
  record.settings.Set(67, "2");
  record.settings.Set(26, "1");
  record.lists[kSectionFiles].Texts() = {"a", "0", "1", "1", "32", "b", "1", "2", "0", "32"};
  record.lists[kSectionLanguages].Texts() = {"English", "1033", "", ""};
  record.lists[kSectionMessages].Texts().assign(87, "m");
  const auto bytes = record.Serialize();

  // ReadAll must consume every serialized byte, which AtEnd confirms.
  TRecordReader reader(bytes);
  TSetupRecord back;
  back.ReadAll(reader);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(back.lists[kSectionFiles].Text(1, 0), "b");
  EXPECT_EQ(back.lists[kSectionLanguages].Text(0, 1), "1033");

  // A record cut in the middle of the files gives empty texts, not a crash,
  // and a huge count allocates nothing the data does not hold.
  std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  TRecordReader shortReader(shortBytes);
  TSetupRecord cut;
  cut.ReadSettings(shortReader);
  // Changing setting 26 after the settings are read sets the count that the later reads use.
  cut.settings.Set(26, "2000000000");
  cut.ReadRegistryVariables(shortReader);
  cut.ReadLists(shortReader);
  EXPECT_EQ(cut.lists[kSectionMessages].Count(), INT32_MAX);
  EXPECT_EQ(cut.lists[kSectionMessages].Text(1999999, 0), "");
}

}  // namespace
}  // namespace orv
