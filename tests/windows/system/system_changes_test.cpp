// The Win32 system changes on Wine's real registry, files and shell: keys
// written with full access, profile strings, shell links saved and read back,
// and components registered in a child process of this very program, which
// handles the registration switch first thing as the setup program does.
#include <gtest/gtest.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "../scratch_folder.h"
#include "os/win32/components.h"
#include "os/win32/file_system.h"
#include "os/win32/registry.h"
#include "os/win32/system_changes.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {
namespace {

// A scratch key under HKCU, deleted before and after each writing test.
constexpr const char* kTestKey = "Software\\OrvWindowsTests\\Writing";

// The path is taken only when the switch follows the program name directly and in upper case.
// Quotes around the path are stripped and surrounding spaces are ignored. Another switch in front,
// lower case, or the switch text inside the quoted program name all give an empty path.
TEST(RegistrationSwitch, PathAfterTheProgramName) {
  struct Case { const char* line; const char* path; };
  const Case cases[] = {
      {"\"C:\\Program Files\\setup.exe\" /REGSERVER:\"C:\\P Q\\a.dll\"", "C:\\P Q\\a.dll"},
      {"setup.exe /REGSERVER:C:\\a.dll", "C:\\a.dll"},
      {"setup.exe   /REGSERVER:\"C:\\a.dll\"  ", "C:\\a.dll"},
      {"setup.exe /S /REGSERVER:C:\\a.dll", ""},
      {"setup.exe /regserver:C:\\a.dll", ""},
      {"setup.exe", ""},
      {"\"C:\\x /REGSERVER:y\\setup.exe\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerRequestPath(c.line, kRegisterSwitch), c.path) << c.line;
}

class Win32WritingTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // Deletes the deepest key first, because RegDeleteKeyA removes only keys without subkeys. A
  // failure on a key that is already absent is ignored.
  static void Clean() {
    for (const char* sub : {"\\Deep\\Er", "\\Deep", ""})
      RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kTestKey) + sub).c_str());
  }
  TWin32Registry registry;
};

// Opening for writing must create both missing levels. The empty name addresses the key's default
// value, and a zero-length binary value still counts as existing.
TEST_F(Win32WritingTest, CreatesMissingLevelsAndWritesTypedValues) {
  const std::string path = std::string(kTestKey) + "\\Deep\\Er";
  auto key = registry.OpenForWriting(os::kHkeyCurrentUser, path);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->ValueExists(""));
  EXPECT_FALSE(key->ValueExists("Bytes"));
  EXPECT_TRUE(key->SetValue("Bytes", {os::TRegType::Binary, {0x0A, 0x1B}}));
  EXPECT_TRUE(key->SetValue("Empty", {os::TRegType::Binary, {}}));
  EXPECT_TRUE(key->SetValue("", {os::TRegType::String, {'d', 0}}));
  EXPECT_TRUE(key->ValueExists("Bytes"));
  EXPECT_TRUE(key->ValueExists("Empty"));
  EXPECT_TRUE(key->ValueExists(""));
  // Closes the writing handle so that the values are read back through a separately opened key.
  key.reset();

  auto read = registry.OpenForReading(os::kHkeyCurrentUser, path);
  ASSERT_NE(read, nullptr);
  os::TRegValue value;
  ASSERT_TRUE(read->QueryValue("Bytes", value));
  EXPECT_EQ(value.type, os::TRegType::Binary);
  EXPECT_EQ(value.data, (std::vector<uint8_t>{0x0A, 0x1B}));
  ASSERT_TRUE(read->QueryValue("Empty", value));
  EXPECT_TRUE(value.data.empty());
}

// Roots outside the predefined set are expected to come back as null, with nothing opened.
TEST_F(Win32WritingTest, OnlyPredefinedRootsAreOpened) {
  EXPECT_EQ(registry.OpenForWriting(os::kRegRootBase + 7, kTestKey), nullptr);
  EXPECT_EQ(registry.OpenForWriting(0x7FFFFFFFu, kTestKey), nullptr);
}

// Lookups ignore case, so "s" and "k" find what was written under "S" and "K". An empty value is
// still written as "Empty=" in the file. Writing into a folder that does not exist fails rather
// than creating the folder.
TEST(Win32ProfileStrings, WriteReadAndEmptyValues) {
  const test::TScratchFolder folder;
  TWin32SystemChanges changes;
  const std::string ini = folder / "settings.ini";
  EXPECT_EQ(changes.ReadProfileText(ini, "S", "K"), "");
  EXPECT_TRUE(changes.WriteProfileText(ini, "S", "K", "value"));
  EXPECT_TRUE(changes.WriteProfileText(ini, "S", "Empty", ""));
  EXPECT_EQ(changes.ReadProfileText(ini, "s", "k"), "value");
  EXPECT_EQ(changes.ReadProfileText(ini, "S", "Empty"), "");
  EXPECT_NE(test::ReadWholeFile(ini).find("Empty="), std::string::npos);
  EXPECT_FALSE(changes.WriteProfileText(folder / "missing\\settings.ini", "S", "K", "v"));
}

// What a saved link holds, read through the shell's own object.
struct TLinkRead {
  std::string target, arguments, folder, description, icon;
  // Starts at -1, so a link that failed to load is told apart from one with icon index 0.
  int index = -1;
};

// Any failure in creating, querying or loading leaves every string empty and index at -1. The one
// text buffer is reused, and each field is copied out right after its getter fills it.
TLinkRead ReadLink(const std::string& path) {
  TLinkRead read;
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  wchar_t wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(wide, STGM_READ))) {
    char text[1024] = {};
    link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
    read.target = text;
    link->GetArguments(text, sizeof text);
    read.arguments = text;
    link->GetWorkingDirectory(text, sizeof text);
    read.folder = text;
    link->GetDescription(text, sizeof text);
    read.description = text;
    link->GetIconLocation(text, sizeof text, &read.index);
    read.icon = text;
  }
  if (file) file->Release();
  if (link) link->Release();
  return read;
}

// The target holds only "MZ", just so that the file exists. The working folder is the scratch path
// without its trailing backslash, and it must come back exactly as given.
TEST(Win32ShellLinks, SavedLinksHoldEveryField) {
  const test::TScratchFolder folder;
  const std::string target = folder / "app.exe";
  test::WriteWholeFile(target, "MZ");
  TWin32SystemChanges changes;
  // The links are saved, and ReadLink runs, between BeginShellLinks and EndShellLinks.
  changes.BeginShellLinks();
  os::TShellLink link{target, "/open \"x y\"", "Starts the app", folder.Path().substr(0, folder.Path().size() - 1),
                      target, 2};
  EXPECT_EQ(changes.CreateShellLink(folder / "App.lnk", link), os::TLinkResult::Saved);
  // A link in a folder that does not exist is expected to report NotSaved.
  EXPECT_EQ(changes.CreateShellLink(folder / "missing\\App.lnk", link), os::TLinkResult::NotSaved);
  const TLinkRead read = ReadLink(folder / "App.lnk");
  changes.EndShellLinks();
  EXPECT_EQ(read.target, target);
  EXPECT_EQ(read.arguments, link.arguments);
  EXPECT_EQ(read.description, link.description);
  EXPECT_EQ(read.folder, link.workingFolder);
  EXPECT_EQ(read.icon, target);
  EXPECT_EQ(read.index, 2);
}

// The test components lie beside this program (tests/windows/system).
std::string Beside(const std::string& name) {
  // Keeps this program's path up to and including its last backslash and appends name:
  // C:\t\tests.exe with a.dll gives C:\t\a.dll.
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1) + name;
}

TEST(Win32Components, EachOutcomeComesBackFromTheChild) {
  const test::TScratchFolder folder;
  TWin32SystemChanges changes;
  // The registering component holds its registration until the wait has
  // gone round once and let it go on: the wait is certain to loop, however
  // fast or slow the machine.
  int waits = 0;
  // The .hold file makes the registering build's DllRegisterServer wait for a .go file.
  // whileWaiting creates .go only on its first call, so the registration can finish only after
  // RegisterComponent has called back at least once.
  const std::string registering = folder / "orvcomp_registers.dll";
  CloseHandle(CreateFileA((registering + ".hold").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  const auto whileWaiting = [&] {
    if (++waits == 1)
      CloseHandle(CreateFileA((registering + ".go").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  };
  struct Case { const char* dll; os::TComponentResult result; uint32_t code; };
  // Each DLL is copied into the scratch folder first. The code for the crash build is the one
  // expected from its write through a null pointer. The last name has nothing beside the program
  // to copy, so loading it fails.
  const Case cases[] = {
      {"orvcomp_registers.dll", os::TComponentResult::Registered, 0},
      {"orvcomp_noexport.dll", os::TComponentResult::NoEntryPoint, 0},
      {"orvcomp_crashes.dll", os::TComponentResult::Crashed, 0xC0000005u},
      {"no-such-component.dll", os::TComponentResult::NotLoaded, 0},
  };
  for (const auto& c : cases) {
    const std::string copy = folder / c.dll;
    // The result is not checked, so for the missing DLL the copy fails and RegisterComponent finds
    // no file.
    CopyFileA(Beside(c.dll).c_str(), copy.c_str(), FALSE);
    const os::TComponentOutcome outcome = changes.RegisterComponent(copy, whileWaiting);
    EXPECT_EQ(outcome.result, c.result) << c.dll;
    EXPECT_EQ(outcome.code, c.code) << c.dll;
  }
  // Only the registering build writes this marker, beside its own copy, once DllRegisterServer
  // runs to the end.
  EXPECT_EQ(GetFileAttributesA((folder / "orvcomp_registers.dll.registered").c_str()) != INVALID_FILE_ATTRIBUTES,
            true);
  EXPECT_GT(waits, 0) << "the wait lets messages through while the child runs";
}

// The program file a test holds in place of the setup program's own: the
// registration child, which is this test program started again, runs only
// when it is the held file.
class TProgramAt : public TWin32FileSystem {
 public:
  explicit TProgramAt(std::string path) : path_(std::move(path)) {}
  std::string ModulePath() override { return path_; }

 private:
  std::string path_;
};

TEST(Win32Components, TheChildRunsOnlyWhenItIsTheHeldProgramFile) {
  const test::TScratchFolder folder;
  const std::string component = folder / "orvcomp_registers.dll";
  const std::string marker = component + ".registered";
  CopyFileA(Beside("orvcomp_registers.dll").c_str(), component.c_str(), FALSE);
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string copy = folder / "copy-of-the-program.exe";
  // A byte-identical copy at another path: holding it must give NotRun, so the comparison is with
  // the held file's path and not with the program's content.
  ASSERT_TRUE(CopyFileA(self, copy.c_str(), FALSE));

  struct Case {
    const char* what;
    std::string held;
    os::TComponentResult result;
  };
  const Case cases[] = {
      {"another file held", copy, os::TComponentResult::NotRun},
      {"the program itself held", self, os::TComponentResult::Registered},
  };
  for (const auto& c : cases) {
    // Deleted each round so that the marker reflects only the current case.
    DeleteFileA(marker.c_str());
    TProgramAt files(c.held);
    // The held file lives until the end of the loop body, which covers the RegisterComponent call.
    auto held = files.OpenProgramFile();
    ASSERT_TRUE(held) << c.what;
    TWin32SystemChanges changes(&files);
    // No .hold file exists here, so the registration does not wait, and an empty callback is
    // enough.
    const os::TComponentOutcome outcome = changes.RegisterComponent(component, {});
    EXPECT_EQ(outcome.result, c.result) << c.what;
    const bool registered = GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(registered, c.result == os::TComponentResult::Registered) << c.what;
  }
  // Nothing held: nothing to compare with, so nothing is started.
  TWin32FileSystem nothingHeld;
  // OpenProgramFile was never called on this file system, so there is no held file and the result
  // must be NotRun.
  TWin32SystemChanges changes(&nothingHeld);
  EXPECT_EQ(changes.RegisterComponent(component, {}).result, os::TComponentResult::NotRun);
}

// The registration switch loads a DLL only for the setup that started the
// process: the same program started by anything else (here a command
// interpreter, as a script would) refuses before it loads anything.
TEST(Win32Components, OnlyASetupOfThisRunMayAskForARegistration) {
  const test::TScratchFolder folder;
  const std::string copy = folder / "orvcomp_registers.dll";
  ASSERT_TRUE(CopyFileA(Beside("orvcomp_registers.dll").c_str(), copy.c_str(), FALSE));
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  // The command after /c is wrapped in one more pair of quotes, because cmd strips the first and
  // last quote of such a line. The quoted program path and switch inside then survive intact.
  std::string commandLine = std::string("\"") + system + "\\cmd.exe\" /c \"\"" + self + "\" " + kRegisterSwitch +
                            "\"" + copy + "\"\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &started));
  // Waits up to 60 seconds. After a timeout GetExitCodeProcess reports STILL_ACTIVE, and the check
  // below fails.
  WaitForSingleObject(started.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  // The exit code expected for a refused request. The missing marker shows that DllRegisterServer
  // never ran.
  EXPECT_EQ(code, 0x20000003u) << "refused";
  EXPECT_EQ(GetFileAttributesA((copy + ".registered").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was loaded";

  // Asked by the program itself, the same component registers.
  TWin32FileSystem files;
  // Holding this program's own file is what lets the same component register through
  // RegisterComponent.
  const auto held = files.OpenProgramFile();
  ASSERT_TRUE(held);
  TWin32SystemChanges changes(&files);
  EXPECT_EQ(changes.RegisterComponent(copy, {}).result, os::TComponentResult::Registered);
  EXPECT_NE(GetFileAttributesA((copy + ".registered").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace orv::win32

// Must come before InitGoogleTest, so that a child started with the registration switch handles it
// before gtest parses its command line.
int main(int argc, char** argv) {
  // The components' registration children are this program started again.
  orv::win32::HandleServerRequest(GetCommandLineA());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
