// The Win32 registry and system services of the OS layer on Wine's real
// registry, windows and file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "os/win32/registry.h"
#include "os/win32/system.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {
namespace {

// The key lies under the current user, where the test's own account can create it.
constexpr const char* kTestKey = "Software\\OrvWindowsTests\\Registry";

// A key of the test's own under the current user, removed afterwards.
class Win32RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing first removes anything a previous run left behind, so each test starts from the
    // same values.
    RegDeleteTreeOrKey();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // sizeof counts the terminating null, so the stored string includes it, as the byte comparison
    // in the first test expects.
    const char text[] = "C:\\Program Files\\Maker";
    // Stored in the machine's little-endian order, this value reads back as the bytes 4, 3, 2, 1.
    const DWORD number = 0x01020304;
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    // A binary value of no bytes, which is still found as a value.
    RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0);
    HKEY sub = nullptr;
    // The single subkey that the listing test expects.
    RegCreateKeyExA(key, "v2.0.50727", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegCloseKey(sub);
    RegCloseKey(key);
  }
  void TearDown() override { RegDeleteTreeOrKey(); }

  // RegDeleteKeyA removes only a key without subkeys, so the subkey goes first; the results are
  // ignored, since either key may be missing.
  static void RegDeleteTreeOrKey() {
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\v2.0.50727").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  }

  // The key is opened for reading only, so checking never creates it.
  static bool Exists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  TWin32Registry registry;
};

TEST_F(Win32RegistryTest, ValuesComeWithTheirTypesAndBytes) {
  auto key = registry.OpenForReading(os::kHkeyCurrentUser, kTestKey);
  ASSERT_TRUE(key);
  os::TRegValue value;
  // The name is asked for in lower case; registry value names match regardless of letter case.
  ASSERT_TRUE(key->QueryValue("path", value));
  EXPECT_EQ(value.type, os::TRegType::String);
  const std::string text = "C:\\Program Files\\Maker";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  EXPECT_EQ(value.data, bytes);
  ASSERT_TRUE(key->QueryValue("Number", value));
  EXPECT_EQ(value.type, os::TRegType::Dword);
  EXPECT_EQ(value.data, (std::vector<uint8_t>{4, 3, 2, 1}));
  ASSERT_TRUE(key->QueryValue("Empty", value));
  EXPECT_EQ(value.type, os::TRegType::Binary);
  EXPECT_TRUE(value.data.empty());
  // A missing value makes the query fail rather than give an empty value.
  EXPECT_FALSE(key->QueryValue("Missing", value));
}

TEST_F(Win32RegistryTest, SubkeysAndValuesAreListed) {
  auto key = registry.OpenForReading(os::kHkeyCurrentUser, kTestKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->SubkeyNames(), std::vector<std::string>{"v2.0.50727"});
  auto names = key->ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Empty", "Number", "Path"}));
}

TEST_F(Win32RegistryTest, OpeningAMissingKeyCreatesNothing) {
  const std::string missing = std::string(kTestKey) + "\\Missing\\Deeper";
  EXPECT_FALSE(registry.OpenForReading(os::kHkeyCurrentUser, missing));
  // The failed open must not have created the intermediate Missing key.
  EXPECT_FALSE(Exists(std::string(kTestKey) + "\\Missing"));
  // Only the seven predefined roots are passed on.
  EXPECT_FALSE(registry.OpenForReading(os::kRegRootBase + 7, kTestKey));
  // A large value far outside the roots is refused too.
  EXPECT_FALSE(registry.OpenForReading(0x7FFFFFFF, kTestKey));
}

TEST_F(Win32RegistryTest, TheRootItselfOpensAndStaysUsable) {
  {
    // An empty path opens the root itself.
    auto root = registry.OpenForReading(os::kHkeyCurrentUser, "");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->SubkeyNames().empty());
  }
  // Closing the handle of an empty path must not have closed the root.
  EXPECT_TRUE(registry.OpenForReading(os::kHkeyCurrentUser, kTestKey));
}

TEST(Win32System, VersionLanguageAndAdministrator) {
  TWin32System system;
  // Version gives the same value as GetVersion.
  EXPECT_EQ(system.Version(), GetVersion());
  EXPECT_EQ(system.UserLanguage(), GetUserDefaultLangID());
  // Wine's user holds the Administrators group.
  EXPECT_TRUE(system.IsAdministrator());
}

TEST(Win32System, TopLevelWindowsIncludeOursWithTheirTitles) {
  TWin32System system;
  // WS_POPUP without WS_VISIBLE makes a hidden window, so finding it shows that hidden windows are
  // listed.
  HWND window = CreateWindowExA(0, "STATIC", "Orv window enumeration test", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(window);
  const auto windows = system.TopLevelWindows();
  const auto found = std::find_if(windows.begin(), windows.end(), [window](const os::TTopWindow& w) {
    return w.handle == reinterpret_cast<os::TWindow>(window);
  });
  ASSERT_NE(found, windows.end()) << "hidden windows are listed too";
  EXPECT_EQ(found->title, "Orv window enumeration test");
  EXPECT_TRUE(found->ours);
  EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const os::TTopWindow& w) { return !w.ours; }))
      << "other processes' windows (the desktop's) are listed as not ours";
  DestroyWindow(window);
}

TEST(Win32System, LongFileNamesComeFromTheFileSystem) {
  TWin32System system;
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string upper = windows;
  // The path is upper-cased, so a correct answer has to come from the spelling the file system
  // stores, not from the argument.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(c); });
  std::string name;
  ASSERT_TRUE(system.LongFileName(upper, name));
  // This is the last component of the Windows folder as the system stores it.
  const std::string stored = std::string(windows).substr(std::string(windows).find_last_of('\\') + 1);
  EXPECT_EQ(name, stored);
  char shortPath[MAX_PATH] = {};
  // The short form comes from the system, and LongFileName has to turn it back into the full name.
  ASSERT_GT(GetShortPathNameA("C:\\Program Files", shortPath, MAX_PATH), 0u);
  ASSERT_TRUE(system.LongFileName(shortPath, name)) << shortPath;
  EXPECT_EQ(name, "Program Files") << shortPath;
  EXPECT_FALSE(system.LongFileName("C:\\No Such Folder Here", name));
  // A wildcard is refused rather than matched against existing names.
  EXPECT_FALSE(system.LongFileName("C:\\Progra*", name));
  EXPECT_FALSE(system.LongFileName("", name));
}

TEST(Win32System, LocalTimeIsTheSystems) {
  TWin32System system;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const os::TLocalTime t = system.LocalTime();
  // Only the year is compared exactly; the other fields can change between the two calls, so they
  // are only range-checked.
  EXPECT_EQ(t.year, now.wYear);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_LT(t.millisecond, 1000);
}

}  // namespace
}  // namespace orv::win32
