/*
 * Tests the writing of registry entries on the simulated machine: parsing hex pairs,
 * WriteRegistryValue for each data type, the overwrite flag and its result codes, and
 * RunRegistryStep over a list set through the SystemTest fixture. Root numbers 0, 1 and 2 reach
 * the classes root, the current user and the local machine. Each write is checked by reopening the
 * key and querying the value, rather than trusting the returned code alone.
 */
#include <gtest/gtest.h>

#include "engine/registry_entries.h"
#include "system_fixture.h"

namespace orv::test {
namespace {

using os::TRegType;

constexpr const char* kKey = "Software\\Example\\Product";

// Query reports false both when the key cannot be opened for reading and when the value is
// missing.
class RegistryEntriesTest : public SystemTest {
 protected:
  bool Query(os::TRegRoot root, const std::string& key, const std::string& name, os::TRegValue& value) {
    const auto opened = machine.registry.OpenForReading(root, key);
    return opened && opened->QueryValue(name, value);
  }
};

// A pair reads its leading hex digits in either letter case and stops at the first other
// character: "4Z" gives 4 and "Z4" gives 0. A leading "$" is accepted, as in "$A"; an empty or
// one-digit text also parses.
TEST(RegistryValueText, HexPairs) {
  struct Case { const char* pair; uint8_t byte; };
  const Case cases[] = {{"0A", 0x0A}, {"0a", 0x0A}, {"ff", 0xFF}, {"4Z", 4}, {"Z4", 0},
                        {"$A", 0x0A}, {"$$", 0},    {"", 0},      {"7", 7}};
  for (const auto& c : cases) EXPECT_EQ(ReadHexPair(c.pair), c.byte) << c.pair;
}

// Type 0 stores the text with a terminating zero byte. Type 1 reads hex pairs, and an odd last
// digit is dropped, so "0a1B2" gives two bytes. Type 2 parses a signed number into four
// little-endian bytes: "-1" gives 0xFFFFFFFF, and 4294967297 (2^32 + 1) wraps to 1.
TEST_F(RegistryEntriesTest, WritesEachTypeAsItsDataTextSays) {
  struct Case {
    const char* name;
    const char* data;
    int32_t type;
    TRegType stored;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"Text", "C:\\Tool", 0, TRegType::String, {'C', ':', '\\', 'T', 'o', 'o', 'l', 0}},
      {"EmptyText", "", 0, TRegType::String, {0}},
      {"Binary", "0a1B2", 1, TRegType::Binary, {0x0A, 0x1B}},
      {"EmptyBinary", "", 1, TRegType::Binary, {}},
      {"Odd", "4ZZ4", 1, TRegType::Binary, {0x04, 0x00}},
      {"MinusOne", "-1", 2, TRegType::Dword, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"Digits", "12abc", 2, TRegType::Dword, {12, 0, 0, 0}},
      {"EmptyNumber", "", 2, TRegType::Dword, {0, 0, 0, 0}},
      {"Wraps", "4294967297", 2, TRegType::Dword, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteRegistryValue(machine.registry, 1, kKey, c.name, c.data, c.type, true), TRegistryWrite::Written)
        << c.name;
    os::TRegValue value;
    ASSERT_TRUE(Query(os::kHkeyCurrentUser, kKey, c.name, value)) << c.name;
    EXPECT_EQ(value.type, c.stored) << c.name;
    EXPECT_EQ(value.data, c.bytes) << c.name;
  }
}

// An empty name writes the key's default value. Type 5 is none of the value types, so it creates
// the key and its parent keys, writes no value and returns KeyOnly.
TEST_F(RegistryEntriesTest, EmptyNameIsTheDefaultValueAndOtherTypesMakeTheKeyOnly) {
  EXPECT_EQ(WriteRegistryValue(machine.registry, 0, ".nwn", "", "NorthwindNote", 0, true), TRegistryWrite::Written);
  os::TRegValue value;
  ASSERT_TRUE(Query(os::kHkeyClassesRoot, ".nwn", "", value));
  EXPECT_EQ(std::string(value.data.begin(), value.data.end()), std::string("NorthwindNote") + '\0');

  EXPECT_EQ(WriteRegistryValue(machine.registry, 2, "Software\\A\\B\\C", "V", "1", 5, true), TRegistryWrite::KeyOnly);
  EXPECT_TRUE(machine.registry.KeyExists(os::kHkeyLocalMachine, "Software\\A\\B\\C"));
  EXPECT_TRUE(machine.registry.KeyExists(os::kHkeyLocalMachine, "Software\\A"));
  EXPECT_TRUE(machine.registry.OpenForReading(os::kHkeyLocalMachine, "Software\\A\\B\\C")->ValueNames().empty());
}

// Without overwrite, the existing DWORD survives a string write unchanged and the call reports
// KeptExisting.
TEST_F(RegistryEntriesTest, WithoutOverwriteAnExistingValueStaysWhateverItsTypeAndAMissingOneIsMade) {
  machine.registry.SetDword(os::kHkeyCurrentUser, kKey, "Kept", 7);
  EXPECT_EQ(WriteRegistryValue(machine.registry, 1, kKey, "Kept", "new", 0, false), TRegistryWrite::KeptExisting);
  os::TRegValue value;
  ASSERT_TRUE(Query(os::kHkeyCurrentUser, kKey, "Kept", value));
  EXPECT_EQ(value.type, TRegType::Dword);
  EXPECT_EQ(value.data, (std::vector<uint8_t>{7, 0, 0, 0}));

  // The key exists with a named value but without a default value: the
  // default value counts as missing.
  EXPECT_EQ(WriteRegistryValue(machine.registry, 1, kKey, "", "default", 0, false), TRegistryWrite::Written);
  ASSERT_TRUE(Query(os::kHkeyCurrentUser, kKey, "", value));
  EXPECT_EQ(value.type, TRegType::String);

  // With overwrite, the value is replaced, type and all.
  EXPECT_EQ(WriteRegistryValue(machine.registry, 1, kKey, "Kept", "new", 0, true), TRegistryWrite::Written);
  ASSERT_TRUE(Query(os::kHkeyCurrentUser, kKey, "Kept", value));
  EXPECT_EQ(value.type, TRegType::String);
}

// Each refused root returns NoKey and creates no key at all.
TEST_F(RegistryEntriesTest, RootsOutsideThePredefinedKeysAreRefused) {
  for (int32_t root : {-1, 7, 100}) {
    EXPECT_EQ(WriteRegistryValue(machine.registry, root, kKey, "V", "x", 0, true), TRegistryWrite::NoKey) << root;
  }
  EXPECT_EQ(machine.registry.KeyCount(), 0u);
}

// Four entries give four progress steps, including the one of type 9. Only the entry under the key
// denied for writing fails, and it is counted once. "@$&%04" is expanded before it is written.
TEST_F(RegistryEntriesTest, StepExpandsWritesInOrderStepsPerEntryAndCountsDeniedKeys) {
  machine.registry.DenyWriting(os::kHkeyLocalMachine, "Software\\Locked");
  SetList(kSectionRegistryEntries, 50,
          {{"2", "Software\\Locked\\Deeper", "A", "x", "0", "1", "0"},
           {"2", "Software\\Uninstall\\Product", "InstallLocation", "@$&%04", "0", "1", "1"},
           {"1", "Software\\Product", "Flags", "0102", "1", "1", "0"},
           {"1", "Software\\Product", "Nothing", "", "9", "1", "0"}});
  int failed = 0;
  {
    // The context lives only inside this block, so it has ended before the registry and the
    // progress are checked.
    TStepContext context = Context();
    failed = RunRegistryStep(context);
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(progress.steps, 4);
  EXPECT_FALSE(machine.registry.KeyExists(os::kHkeyLocalMachine, "Software\\Locked\\Deeper"));
  os::TRegValue value;
  ASSERT_TRUE(Query(os::kHkeyLocalMachine, "Software\\Uninstall\\Product", "InstallLocation", value));
  EXPECT_EQ(std::string(value.data.begin(), value.data.end()), std::string("C:\\Program Files\\Product") + '\0');
  ASSERT_TRUE(Query(os::kHkeyCurrentUser, "Software\\Product", "Flags", value));
  EXPECT_EQ(value.data, (std::vector<uint8_t>{1, 2}));
}

// With an empty list the step reports no failures, no steps and no keys.
TEST_F(RegistryEntriesTest, NoEntriesWriteNothing) {
  SetList(kSectionRegistryEntries, 50, {});
  TStepContext context = Context();
  EXPECT_EQ(RunRegistryStep(context), 0);
  EXPECT_EQ(progress.steps, 0);
  EXPECT_EQ(machine.registry.KeyCount(), 0u);
}

}  // namespace
}  // namespace orv::test
