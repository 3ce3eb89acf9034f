/*
 * Tests how a registry variable resolves: ResolveRegistryVariable returns a value's text only when
 * that value is a non-empty REG_SZ, read up to its first zero byte, and otherwise falls back to
 * the given default. A missing key, a key denied for reading or an unknown root also gives the
 * default, and reading never creates keys. ResolveRegistryVariables walks a list of root, key,
 * name and default entries in order, and it stops where the held texts run out.
 */
#include <gtest/gtest.h>

#include "os/sim/sim.h"
#include "base/install_log.h"
#include "engine/registry_variables.h"

namespace orv {
namespace {

constexpr const char* kKey = "Software\\Maker\\Product";

class RegistryVariableTest : public ::testing::Test {
 protected:
  // The root comes as text through ReadInteger, so text that is not a number reads as 0; "default"
  // is the fallback every case expects.
  std::string Resolve(const std::string& root, const std::string& key, const std::string& name) {
    return ResolveRegistryVariable(machine.registry, ReadInteger(root), key, name, "default");
  }
  sim::TSimMachine machine;
};

// The root number picks the hive, so "1" finds the per-user "Path" and "2" the machine one. Root 3
// and the large negative number find no value here.
TEST_F(RegistryVariableTest, OnlyANonEmptyStringValueCounts) {
  auto& r = machine.registry;
  r.SetString(os::kHkeyLocalMachine, kKey, "Path", "D:\\Maker\\Product");
  r.SetString(os::kHkeyLocalMachine, kKey, "", "the default value");
  r.SetString(os::kHkeyLocalMachine, kKey, "Empty", "");
  r.SetDword(os::kHkeyLocalMachine, kKey, "Number", 0x31);
  r.SetValue(os::kHkeyLocalMachine, kKey, "Expand", {os::TRegType::ExpandString, {'x', 0}});
  r.SetValue(os::kHkeyLocalMachine, kKey, "Cut", {os::TRegType::String, {'a', 'b', 0, 'c', 0}});
  r.SetValue(os::kHkeyLocalMachine, kKey, "Unended", {os::TRegType::String, {'a', 'b'}});
  r.SetString(os::kHkeyCurrentUser, kKey, "Path", "per user");

  struct Case { std::string root, name, expected; };
  const Case cases[] = {
      {"2", "Path", "D:\\Maker\\Product"},
      {"2", "path", "D:\\Maker\\Product"},  // value names ignore letter case
      {"2", "", "the default value"},
      {"1", "Path", "per user"},
      {"2", "Empty", "default"},
      {"2", "Number", "default"},  // a REG_DWORD value falls back to the default
      {"2", "Expand", "default"},  // only REG_SZ counts
      {"2", "Cut", "ab"},          // up to the first 0 byte
      {"2", "Unended", "ab"},
      {"2", "Missing", "default"},
      {"3", "Path", "default"},
      // Root numbers beyond the seven predefined keys are never passed on.
      {"7", "Path", "default"},
      {"-2147483646", "Path", "default"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.root, kKey, c.name), c.expected) << c.root << " " << c.name;
}

// The lookup reads only, so the key count is unchanged and no parent key of the missing path
// appears.
TEST_F(RegistryVariableTest, AMissingKeyGivesTheDefaultAndCreatesNothing) {
  machine.registry.SetString(os::kHkeyLocalMachine, "Software\\Other", "x", "y");
  const size_t keys = machine.registry.KeyCount();
  EXPECT_EQ(Resolve("2", "Software\\Maker\\Missing\\Deeper", "Path"), "default");
  EXPECT_EQ(machine.registry.KeyCount(), keys);
  EXPECT_FALSE(machine.registry.KeyExists(os::kHkeyLocalMachine, "Software\\Maker"));
}

TEST_F(RegistryVariableTest, AKeyThatCannotBeReadGivesTheDefault) {
  machine.registry.SetString(os::kHkeyLocalMachine, kKey, "Path", "hidden");
  machine.registry.DenyReading(os::kHkeyLocalMachine, kKey);
  EXPECT_EQ(Resolve("2", kKey, "Path"), "default");
}

// Four texts make one entry, and the ten held texts give two full entries plus a third cut after
// its key. The third has no default text, so it resolves to "" even though the count claims two
// billion entries.
TEST_F(RegistryVariableTest, TheListResolvesInOrderAndStopsAtTheRecordsEnd) {
  machine.registry.SetString(os::kHkeyCurrentUser, kKey, "A", "from registry");
  TEntryList list(4, 2000000000);  // a damaged count: only the held entries are looked up
  list.Texts() = {"1", kKey, "A", "first default", "1", kKey, "B", "second default", "2", kKey};
  TInstallLog log;
  const auto values = ResolveRegistryVariables(machine.registry, list, log);
  EXPECT_EQ(values, (std::vector<std::string>{"from registry", "second default", ""}));
}

}  // namespace
}  // namespace orv
