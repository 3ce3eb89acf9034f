// The example product package builds, verifies and holds what it promises: a
// licence, four pictures and a background, the Add/Remove Programs values, shortcuts, an INI
// entry and the uninstaller file.
#include <gtest/gtest.h>

#include "builder.h"
#include "installer.h"
#include "manifest.h"
#include "tool_fixture.h"
#include "verifier.h"

namespace orv::tool::test {
namespace {

// Builds the shipped example manifest into an installer with the fixture's stub, then requires the
// verifier's summary to begin with "OK". It then opens the installer and checks the package's item
// kinds, the first byte of the picture items and a handful of settings. It also checks the
// uninstall registry values, the shortcut and INI lists, and that a files entry targets the path
// held in setting 91.
class Example : public TToolTest {};

TEST_F(Example, BuildsAndVerifies) {
  const fs::path manifest = fs::path(ORV_SOURCE_DIR) / "examples" / "manifest.json";
  BuildInstaller(LoadManifest(manifest), Stub(), Path("setup.exe"));
  EXPECT_EQ(VerifyInstaller(Path("setup.exe")).rfind("OK", 0), 0u);
  const TInstaller installer = OpenInstaller(Path("setup.exe"));
  EXPECT_EQ(installer.package.itemKinds, (std::vector<uint8_t>{0, 15, 4, 5, 7, 8}));
  // Indices 2 to 5 hold the items of kinds 4, 5, 7 and 8, and only their first byte is checked.
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(installer.package.items[i].data[0], 'B');
  const TSettings& s = installer.record.settings;
  EXPECT_EQ(s.Text(1), "1") << "the full-screen background";
  EXPECT_EQ(s.Text(63), "1") << "the side picture";
  EXPECT_EQ(s.Text(58), "@$&%01\\Example Co\\Northwind Notes");
  EXPECT_EQ(s.Text(30), "1");
  EXPECT_EQ(s.Text(91), "@$&%04\\Uninstall.exe");
  std::vector<std::string> values;
  const TEntryList& registry = installer.record.lists[kSectionRegistryEntries];
  // Each registry entry whose field 1 contains the product's uninstall key path contributes its
  // field 2, so each of the four names may come from any such entry.
  for (int32_t e = 0; e < registry.Count(); ++e)
    if (registry.Text(e, 1).find("CurrentVersion\\Uninstall\\Northwind Notes") != std::string::npos)
      values.push_back(registry.Text(e, 2));
  for (const char* name : {"DisplayName", "UninstallString", "DisplayVersion", "Publisher"})
    EXPECT_NE(std::find(values.begin(), values.end(), name), values.end()) << name;
  EXPECT_GE(installer.record.lists[kSectionShortcuts].Count(), 2);
  EXPECT_EQ(installer.record.lists[kSectionIniEntries].Count(), 1);
  const TEntryList& files = installer.record.lists[kSectionFiles];
  bool uninstaller = false;
  // Field 0 of each files entry is compared exactly with setting 91's text, and the flag stays
  // true once any entry has matched.
  for (int32_t e = 0; e < files.Count(); ++e) uninstaller = uninstaller || files.Text(e, 0) == s.Text(91);
  EXPECT_TRUE(uninstaller);
}

}  // namespace
}  // namespace orv::tool::test
